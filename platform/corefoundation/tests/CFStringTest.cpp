#include <gtest/gtest.h>

#include <string>

#include "CFString.h"

namespace {

// The string's bytes in an encoding, or "<failed>".
std::string bytesOf(CFStringRef s, CFStringEncoding encoding) {
    char buffer[1024];
    return CFStringGetCString(s, buffer, sizeof buffer, encoding) ? std::string(buffer) : "<failed>";
}

}  // namespace

TEST(CFString, Utf8RoundTripCountsUtf16Units) {
    const std::string text = "Tarn \xC3\x84rger \xE2\x82\xAC \xF0\x9F\x8E\xB9";  // Ä, €, and a keyboard emoji
    CFStringRef s = CFStringCreateWithCString(nullptr, text.c_str(), kCFStringEncodingUTF8);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(CFGetTypeID(s), CFStringGetTypeID());
    EXPECT_EQ(CFStringGetLength(s), 15);  // the emoji takes two UTF-16 units
    EXPECT_EQ(bytesOf(s, kCFStringEncodingUTF8), text);
    EXPECT_EQ(bytesOf(s, kCFStringEncodingMacRoman), "<failed>");  // the emoji has no Mac Roman byte
    CFRelease(s);
}

TEST(CFString, MacRomanEveryByteRoundTripsThroughUnicode) {
    std::string all;
    for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
    CFStringRef s = CFStringCreateWithCString(nullptr, all.c_str(), kCFStringEncodingMacRoman);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(CFStringGetLength(s), 255);
    EXPECT_EQ(bytesOf(s, kCFStringEncodingMacRoman), all);
    CFRelease(s);
}

TEST(CFString, MacRomanBytesMapToTheirUnicodeCharacters) {
    struct Case {
        const char* macRoman;
        const char* utf8;
    };
    const Case cases[] = {
        {"\x80", "\xC3\x84"},          // Ä
        {"\x8E", "\xC3\xA9"},          // é
        {"\xA5", "\xE2\x80\xA2"},      // bullet
        {"\xCA", "\xC2\xA0"},          // no-break space
        {"\xDB", "\xE2\x82\xAC"},      // euro sign
        {"\xF0", "\xEF\xA3\xBF"},      // the Apple logo, U+F8FF
        {"\xFF", "\xCB\x87"},          // caron
        {"/Library/Application Support/Tarn/HAL", "/Library/Application Support/Tarn/HAL"},
    };
    for (const Case& c : cases) {
        CFStringRef fromMac = CFStringCreateWithCString(nullptr, c.macRoman, kCFStringEncodingMacRoman);
        CFStringRef fromUtf8 = CFStringCreateWithCString(nullptr, c.utf8, kCFStringEncodingUTF8);
        EXPECT_TRUE(CFEqual(fromMac, fromUtf8)) << c.utf8;
        EXPECT_EQ(bytesOf(fromUtf8, kCFStringEncodingMacRoman), c.macRoman);
        CFRelease(fromMac);
        CFRelease(fromUtf8);
    }
}

TEST(CFString, CharactersOutsideTheEncodingFailWithAnEmptyBuffer) {
    CFStringRef s = CFStringCreateWithCString(nullptr, "\xC5\x82", kCFStringEncodingUTF8);  // ł: not in Mac Roman
    char buffer[8] = "xxxxxxx";
    EXPECT_FALSE(CFStringGetCString(s, buffer, sizeof buffer, kCFStringEncodingMacRoman));
    EXPECT_STREQ(buffer, "");
    EXPECT_FALSE(CFStringGetCString(s, buffer, sizeof buffer, kCFStringEncodingASCII));
    CFRelease(s);
}

TEST(CFString, BufferMustHoldTheTextAndItsTerminator) {
    CFStringRef s = CFStringCreateWithCString(nullptr, "abcd", kCFStringEncodingMacRoman);
    char buffer[5];
    EXPECT_FALSE(CFStringGetCString(s, buffer, 4, kCFStringEncodingMacRoman));
    EXPECT_STREQ(buffer, "");
    EXPECT_TRUE(CFStringGetCString(s, buffer, 5, kCFStringEncodingMacRoman));
    EXPECT_STREQ(buffer, "abcd");
    EXPECT_FALSE(CFStringGetCString(s, buffer, 0, kCFStringEncodingMacRoman));
    CFRelease(s);
}

TEST(CFString, InvalidInputGivesNull) {
    for (const char* bad : {"\xC0\x80", "\x80", "\xE2\x82", "\xED\xA0\x80", "\xF4\x90\x80\x80", "ok\xFF"})
        EXPECT_EQ(CFStringCreateWithCString(nullptr, bad, kCFStringEncodingUTF8), nullptr);
    EXPECT_EQ(CFStringCreateWithCString(nullptr, "caf\xE9", kCFStringEncodingASCII), nullptr);
    EXPECT_EQ(CFStringCreateWithCString(nullptr, nullptr, kCFStringEncodingUTF8), nullptr);
    EXPECT_EQ(CFStringCreateWithCString(nullptr, "x", 0x7777), nullptr);
}

TEST(CFString, MaximumSizeCoversTheWorstCase) {
    EXPECT_EQ(CFStringGetMaximumSizeForEncoding(10, kCFStringEncodingMacRoman), 10);
    EXPECT_EQ(CFStringGetMaximumSizeForEncoding(10, kCFStringEncodingUTF8), 30);
    EXPECT_EQ(CFStringGetMaximumSizeForEncoding(10, 0x7777), kCFNotFound);
    CFStringRef s = CFStringCreateWithCString(nullptr, "\xE2\x82\xAC\xE2\x82\xAC", kCFStringEncodingUTF8);
    EXPECT_EQ(CFStringGetMaximumSizeForEncoding(CFStringGetLength(s), kCFStringEncodingUTF8), 6);
    CFRelease(s);
}

TEST(CFString, LiteralsAreConstantAndEqualToMadeStrings) {
    CFStringRef a = CFSTR("EnableConsoleDebugOutput");
    EXPECT_EQ(a, CFSTR("EnableConsoleDebugOutput"));
    for (int i = 0; i < 3; ++i) CFRelease(a);
    EXPECT_EQ(bytesOf(a, kCFStringEncodingUTF8), "EnableConsoleDebugOutput");
    CFStringRef made = CFStringCreateWithCString(nullptr, "EnableConsoleDebugOutput", kCFStringEncodingMacRoman);
    EXPECT_NE(made, a);
    EXPECT_TRUE(CFEqual(made, a));
    CFRelease(made);
    EXPECT_NE(CFSTR("a"), CFSTR("b"));
}

TEST(CFString, CompareOrdersByUnitsAndCanIgnoreCase) {
    EXPECT_EQ(CFStringCompare(CFSTR("Streaming Driver"), CFSTR("Streaming Driver"), 0), kCFCompareEqualTo);
    EXPECT_EQ(CFStringCompare(CFSTR("abc"), CFSTR("abd"), 0), kCFCompareLessThan);
    EXPECT_EQ(CFStringCompare(CFSTR("b"), CFSTR("B"), 0), kCFCompareGreaterThan);
    EXPECT_EQ(CFStringCompare(CFSTR("b"), CFSTR("B"), kCFCompareCaseInsensitive), kCFCompareEqualTo);
    EXPECT_EQ(CFStringCompare(CFSTR("ab"), CFSTR("abc"), 0), kCFCompareLessThan);
    EXPECT_FALSE(CFEqual(CFSTR("b"), CFSTR("B")));
}
