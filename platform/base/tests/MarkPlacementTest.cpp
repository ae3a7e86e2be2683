#include "MarkPlacement.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Which texts are drawn with their combining marks placed by the marks' own glyphs: those with a mark on a letter,
// where every letter is of a script drawn letter by letter; a joined script or joined emoji keeps the font's shaping.
TEST(MarkPlacement, ATextWithAMarkOnALetterOfAScriptDrawnLetterByLetter) {
    struct Case {
        const char* why;
        std::string text;
        bool ownGlyphs;
    };
    const Case cases[] = {
        {"Cyrillic with a combining acute", "\xD0\xA0\xD0\xB5\xCC\x81\xD0\xB6\xD0\xB8\xD1\x81\xD0\xB5\xD1\x80", true},
        {"Latin with a combining acute", "Cafe\xCC\x81", true},
        {"Greek with a combining mark among ASCII", "QD4 \xCE\xB1\xCD\x82", true},
        {"Hebrew with its points", "\xD7\xA9\xD7\x81\xD7\x9C\xD7\x95\xD6\xB9\xD7\x9D", true},
        {"precomposed letters carry no mark", "Sal\xC4\x83 Mare", false},
        {"ASCII", "Keys Rack", false},
        {"Arabic with a vowel mark is shaped", "\xD8\xB3\xD9\x8E\xD9\x84\xD8\xA7\xD9\x85", false},
        {"an emoji's variation selector is no mark", "\xE2\x9D\xA4\xEF\xB8\x8F", false},
        {"joined emoji are shaped", "a\xCC\x81 \xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9", false},
        {"empty", "", false},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::PlacesMarksByTheirGlyphs(c.text), c.ownGlyphs) << c.why;
}

}  // namespace
