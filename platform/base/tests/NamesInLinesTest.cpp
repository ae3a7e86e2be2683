// Names as the programs put them into lines: each between a first-strong isolate and its pop, so that it keeps its
// own direction, and a GUID in its one form of words.
#include <gtest/gtest.h>

#include "BidiIsolation.h"
#include "GuidWords.h"

namespace {

TEST(NamesInLines, ANameIsIsolatedWholeAndComesOutAsItWent) {
    const std::string hebrew = "\xD7\x90\xD7\x95\xD7\x9C\xD7\xA4\xD7\x9F \xD7\x91";  // "אולפן ב"
    const struct {
        std::string name;
        std::string isolated;
    } cases[] = {
        {"QD4", "\xE2\x81\xA8QD4\xE2\x81\xA9"},
        {hebrew, "\xE2\x81\xA8" + hebrew + "\xE2\x81\xA9"},
        {"Narrator!!", "\xE2\x81\xA8Narrator!!\xE2\x81\xA9"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::IsolatedName(c.name), c.isolated) << c.name;
        EXPECT_EQ(platform::WithoutIsolation(platform::IsolatedName(c.name)), c.name) << c.name;
    }
    const std::string line = platform::IsolatedName(hebrew) + " \xC2\xB7 " + platform::IsolatedName("Narrator!!");
    EXPECT_EQ(platform::WithoutIsolation(line), hebrew + " \xC2\xB7 Narrator!!");
}

// A line whose first strong letter outside its isolates comes after an isolate is begun with that direction's mark;
// every other line is left as it is, and so is every name.
TEST(NamesInLines, ALineThatBeginsWithAnIsolatedNameIsMarkedWithTheDirectionOfItsOwnWords) {
    const std::string hebrew = "\xD7\x90\xD7\x95\xD7\x9C\xD7\xA4\xD7\x9F";  // "אולפן"
    const std::string name = platform::IsolatedName(hebrew);
    const std::string ltr = "\xE2\x80\x8E", rtl = "\xE2\x80\x8F";
    const struct {
        std::string text;
        std::string marked;
    } cases[] = {
        {name + " keeps \"x\"", ltr + name + " keeps \"x\""},
        {"Note:\r" + name + " keeps\n" + name, "Note:\r" + ltr + name + " keeps\n" + ltr + name},
        {"\"" + name + "\" " + hebrew, rtl + "\"" + name + "\" " + hebrew},
        {"QD4 " + name, "QD4 " + name},
        {hebrew + " " + name, hebrew + " " + name},
        {"Two\r\n" + name + "!", "Two\r\n" + ltr + name + "!"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::WithLinesInTheirOwnDirection(c.text), c.marked) << c.text;
}

TEST(NamesInLines, AGuidReadsWithItsSixteenDigits) {
    EXPECT_EQ(platform::GuidWords(0x004C7E150000A023ull), "GUID 004c7e150000a023");
    EXPECT_EQ(platform::GuidWords(0), "GUID 0000000000000000");
    EXPECT_EQ(platform::GuidWords(0xFFFFFFFFFFFFFFFFull), "GUID ffffffffffffffff");
}

}  // namespace
