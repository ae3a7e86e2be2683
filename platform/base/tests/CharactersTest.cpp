#include "Characters.h"

#include <gtest/gtest.h>

#include "CharacterCases.h"

namespace {

// "Ре́жисер": Cyrillic with U+0301 on its second letter, as a director's nickname is typed.
const std::string kDirector = "\xD0\xA0\xD0\xB5\xCC\x81\xD0\xB6\xD0\xB8\xD1\x81\xD0\xB5\xD1\x80";
// U+1F399 (studio microphone), a character beyond the first 65,536.
const std::string kMicrophone = "\xF0\x9F\x8E\x99";
// A family: man, ZWJ, woman, ZWJ, girl.
const std::string kFamily = "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7";
// A waving hand with a skin-tone modifier; the flag of Romania (two regional indicators).
const std::string kWave = "\xF0\x9F\x91\x8B\xF0\x9F\x8F\xBD";
const std::string kFlag = "\xF0\x9F\x87\xB7\xF0\x9F\x87\xB4";
// Hebrew "shalom" with its vowel points.
const std::string kShalom = "\xD7\xA9\xD7\x81\xD7\x9C\xD7\x95\xD6\xB9\xD7\x9D";

TEST(Characters, ALetterAndItsMarksAndJoinedEmojiAreOneCharacterEach) {
    struct Case {
        const char* why;
        std::string text;
        std::size_t characters;
    };
    const Case cases[] = {
        {"ASCII", "QD4", 3},
        {"two-byte letters", "B\xC3\xBChne", 5},
        {"a combining acute on a Cyrillic letter", kDirector, 7},
        {"a character beyond the first 65,536", "Studio " + kMicrophone, 8},
        {"emoji joined into one", kFamily, 1},
        {"an emoji and its skin tone", kWave, 1},
        {"a flag of two regional indicators", kFlag, 1},
        {"three regional indicators: a flag and one alone", kFlag + "\xF0\x9F\x87\xB7", 2},
        {"right-to-left letters with their points", kShalom, 4},
        {"a line break of CR and LF", "a\r\nb", 3},
        {"a byte that begins no character stands alone", "a\xFF\xCC\x81" "b", 4},
        {"a sequence cut short is a byte each", "x\xE2\x80", 3},
        {"an overlong form is a byte each", "\xC0\xAF", 2},
        {"a mark with nothing before it is a character", "\xCC\x81" "a", 2},
        {"empty", "", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::CharacterCount(c.text), c.characters) << c.why;
}

TEST(Characters, ACutKeepsWholeCharactersOnly) {
    struct Case {
        const char* why;
        std::string text;
        std::size_t bytes;
        std::string kept;
    };
    const Case cases[] = {
        {"a text that fits stays whole", "Keys Rack", 9, "Keys Rack"},
        {"ASCII is cut at the byte", "Keys Rack", 4, "Keys"},
        {"no cut inside a two-byte letter", "Orgel L\xC3\xBC" "fter", 8, "Orgel L"},
        {"a two-byte letter that fits is kept", "Orgel L\xC3\xBC" "fter", 9, "Orgel L\xC3\xBC"},
        {"no cut between a letter and its accent", kDirector, 4, "\xD0\xA0"},
        {"the letter goes with its accent or stays with it", kDirector, 6, "\xD0\xA0\xD0\xB5\xCC\x81"},
        {"no cut inside a four-byte character", "B " + kMicrophone, 5, "B "},
        {"no cut inside joined emoji", "A" + kFamily, 12, "A"},
        {"no cut between the two halves of a flag", "A" + kFlag, 5, "A"},
        {"right-to-left: no cut between a letter and its points", kShalom, 5, "\xD7\xA9\xD7\x81"},
        {"a room of nothing keeps nothing", "abc", 0, ""},
    };
    for (const Case& c : cases) {
        const std::string kept = platform::WholeCharactersWithin(c.text, c.bytes);
        EXPECT_EQ(kept, c.kept) << c.why;
        EXPECT_LE(kept.size(), c.bytes) << c.why;
    }
}

// Unicode's extended grapheme clusters: joined emoji, flags, letters with their points or stacked marks, Hangul
// syllables and jamo, Thai SARA AM, Arabic shadda and the number sign that comes before its digits, a joiner that
// ends the letter before it, Devanagari conjuncts (ka, virama, ssa).
TEST(Characters, EachCharacterOfUnicodesClustersIsOne) {
    for (const tarn_test::CharacterCase& c : tarn_test::kCharacterCases) {
        std::vector<std::size_t> ends;
        std::size_t end = 0;
        for (const std::string& character : c.characters) ends.push_back(end += character.size());
        EXPECT_EQ(platform::CharacterEnds(c.text()), ends) << c.what;
        EXPECT_EQ(platform::CharacterCount(c.text()), c.characters.size()) << c.what;
        EXPECT_EQ(platform::FirstCharacters(c.text(), 1), c.characters.front()) << c.what;
    }
}

// At the 31 bytes of a KSV's or an HB7-family device's nickname and the 32 of a VTR08's, the limit falling at every
// byte of every character: a character is kept whole or left out.
TEST(Characters, ACutAtEveryByteOfACharacterKeepsItWholeOrLeavesItOut) {
    for (const std::size_t limit : {31u, 32u}) {
        for (const tarn_test::CutCase& c : tarn_test::cutCasesAt(limit)) {
            EXPECT_EQ(platform::WholeCharactersWithin(c.text, limit), c.kept) << c.what << " at " << limit;
        }
    }
}

TEST(Characters, TheFirstCharactersAreWholeCharacters) {
    struct Case {
        const char* why;
        std::string text;
        std::size_t count;
        std::string kept;
    };
    const Case cases[] = {
        {"ASCII", "Keys Rack", 4, "Keys"},
        {"a letter with its accent counts one", kDirector, 2, "\xD0\xA0\xD0\xB5\xCC\x81"},
        {"a character beyond the first 65,536 counts one", kMicrophone + "ab", 2, kMicrophone + "a"},
        {"joined emoji count one", kFamily + "x", 1, kFamily},
        {"more than the text has keeps it whole", kShalom, 10, kShalom},
        {"none", "abc", 0, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::FirstCharacters(c.text, c.count), c.kept) << c.why;
}

TEST(Characters, DecodingRefusesWhatIsNotUTF8) {
    struct Case {
        const char* why;
        std::string text;
        char32_t value;
        std::size_t length;
    };
    const Case cases[] = {
        {"ASCII", "A", U'A', 1},
        {"a two-byte letter", "\xC3\xBC", U'\u00FC', 2},
        {"a four-byte character", kMicrophone, U'\U0001F399', 4},
        {"a surrogate written as UTF-8", "\xED\xA0\x80", 0xED, 1},
        {"beyond Unicode", "\xF4\x90\x80\x80", 0xF4, 1},
        {"an overlong three-byte form", "\xE0\x80\xAF", 0xE0, 1},
        {"a continuation byte alone", "\x80", 0x80, 1},
    };
    for (const Case& c : cases) {
        std::size_t length = 0;
        EXPECT_EQ(platform::DecodeUTF8(c.text, 0, length), c.value) << c.why;
        EXPECT_EQ(length, c.length) << c.why;
    }
}

}  // namespace
