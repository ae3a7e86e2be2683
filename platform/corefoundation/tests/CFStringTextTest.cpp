// The one conversion of text between what the programs keep (UTF-8), CFStrings and the framework's Mac Roman, and
// its one rule for text that is not UTF-8: it is Mac Roman, byte for byte, so nothing it holds is lost.
#include <gtest/gtest.h>

#include <string>

#include "CFString.h"
#include "TarnCFStringText.h"

namespace {

// "Rack B – Süd": "–" and "ü" are Mac Roman 0xD0 and 0x9F. "Sală Mare": "ă" is not in Mac Roman.
const std::string kRackBSud = "Rack B \xE2\x80\x93 S\xC3\xBC" "d";
const std::string kRackBSudMacRoman = "Rack B \xD0 S\x9F" "d";
const std::string kSalaMare = "Sal\xC4\x83 Mare";

struct TextCase {
    const char* name;
    std::string text;         // as a program keeps it
    std::string macRoman;     // TarnMacRomanOf
    std::string utf8;         // the UTF-8 of the string TarnCFStringCreateWithText makes
};

// Every byte a character of Mac Roman but NUL: the text is no UTF-8 (0x80 begins no character).
std::string AllMacRomanBytes() {
    std::string bytes;
    for (int b = 1; b < 256; ++b) bytes += static_cast<char>(b);
    return bytes;
}

std::string UTF8OfAllMacRomanBytes() {
    CFStringRef string = CFStringCreateWithCString(nullptr, AllMacRomanBytes().c_str(), kCFStringEncodingMacRoman);
    char buffer[1024] = {};
    CFStringGetCString(string, buffer, sizeof buffer, kCFStringEncodingUTF8);
    CFRelease(string);
    return buffer;
}

const TextCase kTextCases[] = {
    {"MacRomanLettersTakeTheirBytes", kRackBSud, kRackBSudMacRoman, kRackBSud},
    {"ALetterMacRomanLacksIsAQuestionMark", kSalaMare, "Sal? Mare", kSalaMare},
    {"APairIsOneQuestionMark", "a\xF0\x9F\x8E\xB9" "b", "a?b", "a\xF0\x9F\x8E\xB9" "b"},
    {"TextNotUTF8IsMacRomanAsItIs", kRackBSudMacRoman, kRackBSudMacRoman, kRackBSud},
    {"EveryMacRomanByteComesBackAsItWas", AllMacRomanBytes(), AllMacRomanBytes(), UTF8OfAllMacRomanBytes()},
    {"NulIsACharacterLikeAnyOther", std::string("a\0b", 3), std::string("a\0b", 3), std::string("a\0b", 3)},
    {"EmptyIsEmpty", "", "", ""},
};

class CFStringText : public testing::TestWithParam<TextCase> {};

TEST_P(CFStringText, ConvertsByTheOneRule) {
    const TextCase& c = GetParam();
    EXPECT_EQ(TarnMacRomanOf(c.text), c.macRoman);
    CFStringRef string = TarnCFStringCreateWithText(c.text);
    ASSERT_NE(string, nullptr);
    EXPECT_EQ(TarnUTF8Of(string), c.utf8);
    EXPECT_EQ(TarnMacRomanOfString(string), c.macRoman);
    CFRelease(string);
}

INSTANTIATE_TEST_SUITE_P(Cases, CFStringText, testing::ValuesIn(kTextCases),
                         [](const testing::TestParamInfo<TextCase>& p) { return std::string(p.param.name); });

TEST(CFStringText, MacRomanReadsBackAsTheCharactersItHolds) {
    EXPECT_EQ(TarnUTF8OfMacRoman(kRackBSudMacRoman), kRackBSud);
    EXPECT_EQ(TarnUTF8OfMacRoman(AllMacRomanBytes()), UTF8OfAllMacRomanBytes());
    EXPECT_EQ(TarnUTF8OfMacRoman(std::string("a\0b", 3)), std::string("a\0b", 3));
    // And back again to the same bytes.
    for (const std::string& macRoman : {kRackBSudMacRoman, AllMacRomanBytes()})
        EXPECT_EQ(TarnMacRomanOf(TarnUTF8OfMacRoman(macRoman)), macRoman);
}

TEST(CFStringText, NoStringIsEmptyText) {
    EXPECT_EQ(TarnUTF8Of(nullptr), "");
    EXPECT_EQ(TarnMacRomanOfString(nullptr), "");
}

// Bytes of a length that hold NUL, and the same checks CFStringCreateWithCString makes.
TEST(CFStringText, StringsFromBytesKeepEveryByte) {
    const UInt8 bytes[] = {'a', 0, 0x9F};
    CFStringRef macRoman = CFStringCreateWithBytes(nullptr, bytes, 3, kCFStringEncodingMacRoman, false);
    EXPECT_EQ(CFStringGetLength(macRoman), 3);
    EXPECT_EQ(TarnUTF8Of(macRoman), std::string("a\0\xC3\xBC", 4));
    CFRelease(macRoman);
    EXPECT_EQ(CFStringCreateWithBytes(nullptr, bytes, 3, kCFStringEncodingUTF8, false), nullptr);
    EXPECT_EQ(CFStringCreateWithBytes(nullptr, bytes, -1, kCFStringEncodingMacRoman, false), nullptr);
    CFStringRef none = CFStringCreateWithBytes(nullptr, nullptr, 0, kCFStringEncodingUTF8, false);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(CFStringGetLength(none), 0);
    CFRelease(none);
}

}  // namespace
