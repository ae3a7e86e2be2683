/*
 * Tests how strings move between byte encodings and UTF-16 units, and how they compare. Text comes
 * in through CFStringCreateWithCString and goes out by one of two routes: CFStringGetCString
 * converts all of it or fails, while CFStringGetBytes converts as many whole characters as fit and
 * reports how far it got. The first tests use the all-or-nothing route through bytesOf(), and the
 * table of cases near the end drives the partial one. Lengths are in UTF-16 units throughout, so a
 * character outside the basic plane counts as two.
 */
#include <gtest/gtest.h>

#include <cstring>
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
    // Five units for the first word and its space, five for the second word, one each for a space,
    // the euro sign and another space, and two for the emoji make 15.
    EXPECT_EQ(CFStringGetLength(s), 15);  // the emoji takes two UTF-16 units
    EXPECT_EQ(bytesOf(s, kCFStringEncodingUTF8), text);
    EXPECT_EQ(bytesOf(s, kCFStringEncodingMacRoman), "<failed>");  // the emoji has no Mac Roman byte
    CFRelease(s);
}

// All the upper half of Mac Roman must map to distinct Unicode characters and back, or some byte
// would return changed.
TEST(CFString, MacRomanEveryByteRoundTripsThroughUnicode) {
    std::string all;
    // Starts at 1 because a zero byte would end the C string, which leaves 255 characters.
    for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
    CFStringRef s = CFStringCreateWithCString(nullptr, all.c_str(), kCFStringEncodingMacRoman);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(CFStringGetLength(s), 255);
    EXPECT_EQ(bytesOf(s, kCFStringEncodingMacRoman), all);
    CFRelease(s);
}

// Pins the actual mapping. The round trip above would also pass with two characters swapped in
// both directions.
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
        // Strings made from different encodings must be equal when their characters are, so
        // equality does not depend on how a string was created.
        EXPECT_TRUE(CFEqual(fromMac, fromUtf8)) << c.utf8;
        EXPECT_EQ(bytesOf(fromUtf8, kCFStringEncodingMacRoman), c.macRoman);
        CFRelease(fromMac);
        CFRelease(fromUtf8);
    }
}

TEST(CFString, CharactersOutsideTheEncodingFailWithAnEmptyBuffer) {
    CFStringRef s = CFStringCreateWithCString(nullptr, "\xC5\x82", kCFStringEncodingUTF8);  // ł: not in Mac Roman
    // Filled with text beforehand so that an empty result shows the failing call wrote a
    // terminator and left nothing of the old contents.
    char buffer[8] = "xxxxxxx";
    EXPECT_FALSE(CFStringGetCString(s, buffer, sizeof buffer, kCFStringEncodingMacRoman));
    EXPECT_STREQ(buffer, "");
    EXPECT_FALSE(CFStringGetCString(s, buffer, sizeof buffer, kCFStringEncodingASCII));
    CFRelease(s);
}

// Four characters and the terminator need 5 bytes. Room for 4 is a failure with an empty buffer,
// not a text cut to three letters.
TEST(CFString, BufferMustHoldTheTextAndItsTerminator) {
    CFStringRef s = CFStringCreateWithCString(nullptr, "abcd", kCFStringEncodingMacRoman);
    char buffer[5];
    EXPECT_FALSE(CFStringGetCString(s, buffer, 4, kCFStringEncodingMacRoman));
    EXPECT_STREQ(buffer, "");
    EXPECT_TRUE(CFStringGetCString(s, buffer, 5, kCFStringEncodingMacRoman));
    EXPECT_STREQ(buffer, "abcd");
    // With room 0 not even a terminator fits.
    EXPECT_FALSE(CFStringGetCString(s, buffer, 0, kCFStringEncodingMacRoman));
    CFRelease(s);
}

TEST(CFString, InvalidInputGivesNull) {
    // In order: an overlong form of zero, a continuation byte on its own, a three-byte sequence
    // that ends early, an encoded surrogate, a value just above U+10FFFF, and a byte that never
    // occurs in UTF-8 after valid text. One bad sequence rejects the whole string.
    for (const char* bad : {"\xC0\x80", "\x80", "\xE2\x82", "\xED\xA0\x80", "\xF4\x90\x80\x80", "ok\xFF"})
        EXPECT_EQ(CFStringCreateWithCString(nullptr, bad, kCFStringEncodingUTF8), nullptr);
    // ASCII stops at 0x7F, so the byte 0xE9 has no meaning in it.
    EXPECT_EQ(CFStringCreateWithCString(nullptr, "caf\xE9", kCFStringEncodingASCII), nullptr);
    EXPECT_EQ(CFStringCreateWithCString(nullptr, nullptr, kCFStringEncodingUTF8), nullptr);
    EXPECT_EQ(CFStringCreateWithCString(nullptr, "x", 0x7777), nullptr);
}

// The bound is per UTF-16 unit: one byte in Mac Roman and three in UTF-8. A pair takes four bytes
// for two units, so it stays under that bound. The result leaves out the terminator, which a
// caller of CFStringGetCString has to add.
TEST(CFString, MaximumSizeCoversTheWorstCase) {
    EXPECT_EQ(CFStringGetMaximumSizeForEncoding(10, kCFStringEncodingMacRoman), 10);
    EXPECT_EQ(CFStringGetMaximumSizeForEncoding(10, kCFStringEncodingUTF8), 30);
    EXPECT_EQ(CFStringGetMaximumSizeForEncoding(10, 0x7777), kCFNotFound);
    // Two euro signs take three bytes each, so the bound of 6 is met exactly.
    CFStringRef s = CFStringCreateWithCString(nullptr, "\xE2\x82\xAC\xE2\x82\xAC", kCFStringEncodingUTF8);
    EXPECT_EQ(CFStringGetMaximumSizeForEncoding(CFStringGetLength(s), kCFStringEncodingUTF8), 6);
    CFRelease(s);
}

TEST(CFString, LiteralsAreConstantAndEqualToMadeStrings) {
    CFStringRef a = CFSTR("EnableConsoleDebugOutput");
    // Compares pointers, not contents: the same literal gives the same object each time.
    EXPECT_EQ(a, CFSTR("EnableConsoleDebugOutput"));
    // Releasing a literal must have no effect, however often it happens. The text is read again
    // afterwards to show that the object is still there.
    for (int i = 0; i < 3; ++i) CFRelease(a);
    EXPECT_EQ(bytesOf(a, kCFStringEncodingUTF8), "EnableConsoleDebugOutput");
    CFStringRef made = CFStringCreateWithCString(nullptr, "EnableConsoleDebugOutput", kCFStringEncodingMacRoman);
    // A string made at run time is a separate object even with equal text, so code has to compare
    // with CFEqual and not by pointer.
    EXPECT_NE(made, a);
    EXPECT_TRUE(CFEqual(made, a));
    CFRelease(made);
    EXPECT_NE(CFSTR("a"), CFSTR("b"));
}

// Without options the order follows the unit values, so the small b, 0x62, comes after the capital
// B, 0x42. A string that is the beginning of another sorts before it.
TEST(CFString, CompareOrdersByUnitsAndCanIgnoreCase) {
    EXPECT_EQ(CFStringCompare(CFSTR("Streaming Driver"), CFSTR("Streaming Driver"), 0), kCFCompareEqualTo);
    EXPECT_EQ(CFStringCompare(CFSTR("abc"), CFSTR("abd"), 0), kCFCompareLessThan);
    EXPECT_EQ(CFStringCompare(CFSTR("b"), CFSTR("B"), 0), kCFCompareGreaterThan);
    EXPECT_EQ(CFStringCompare(CFSTR("b"), CFSTR("B"), kCFCompareCaseInsensitive), kCFCompareEqualTo);
    EXPECT_EQ(CFStringCompare(CFSTR("ab"), CFSTR("abc"), 0), kCFCompareLessThan);
    EXPECT_FALSE(CFEqual(CFSTR("b"), CFSTR("B")));
}

namespace {

// One conversion by CFStringGetBytes with its expected result. For example, an a and an emoji take
// 1 + 4 bytes in UTF-8: with room 5 both convert, giving 3 units, and with room 4 only the a does,
// giving 1, because a pair is not split.
struct BytesCase {
    // Also becomes the name of the generated test, so it must be unique and may hold only letters,
    // digits and underscores.
    const char* name;
    const char* utf8;
    CFStringEncoding encoding;
    // Stands in for a character the encoding lacks, one byte even for a pair. With 0 there is no
    // substitute and the conversion stops in front of that character.
    UInt8 lossByte;
    CFIndex room;           // the buffer's bytes; -1 measures without a buffer
    std::string bytes;      // what the buffer holds (measuring: what it would hold)
    CFIndex converted;      // UTF-16 units
};

// The names a concert hall gives its rig: "Sală Mare" (ă: not in Mac Roman), "Rack B – Süd" (an en dash and ü,
// both Mac Roman), and a keyboard emoji (two UTF-16 units).
const BytesCase kBytesCases[] = {
    {"MacRomanLettersConvert", "Rack B \xE2\x80\x93 S\xC3\xBC" "d", kCFStringEncodingMacRoman, 0, 64,
     "Rack B \xD0 S\x9F" "d", 12},
    {"ALetterMacRomanLacksBecomesTheLossByte", "Sal\xC4\x83 Mare", kCFStringEncodingMacRoman, '?', 64, "Sal? Mare", 9},
    {"ALetterMacRomanLacksEndsWithoutALossByte", "Sal\xC4\x83 Mare", kCFStringEncodingMacRoman, 0, 64, "Sal", 3},
    {"APairIsOneCharacterAndOneLossByte", "a\xF0\x9F\x8E\xB9" "b", kCFStringEncodingMacRoman, '?', 64, "a?b", 4},
    {"OnlyWholeCharactersFitTheRoom", "Sal\xC4\x83", kCFStringEncodingUTF8, 0, 4, "Sal", 3},
    {"AWholePairFits", "a\xF0\x9F\x8E\xB9", kCFStringEncodingUTF8, 0, 5, "a\xF0\x9F\x8E\xB9", 3},
    {"AHalfPairDoesNot", "a\xF0\x9F\x8E\xB9", kCFStringEncodingUTF8, 0, 4, "a", 1},
    {"MeasuringConvertsEverything", "Sal\xC4\x83 Mare", kCFStringEncodingUTF8, 0, -1, "Sal\xC4\x83 Mare", 9},
    {"ATextThatFitsExactlyConvertsWhole", "Sal\xC4\x83", kCFStringEncodingUTF8, 0, 5, "Sal\xC4\x83", 4},
    {"LossBytesAreCutToTheRoomToo", "\xC4\x83\xC4\x83\xC4\x83", kCFStringEncodingMacRoman, '?', 2, "??", 2},
    {"MeasuringCountsEachLossByte", "a\xF0\x9F\x8E\xB9" "b", kCFStringEncodingMacRoman, '?', -1, "a?b", 4},
};

// Has no state of its own. It only ties the parameter type to the test below.
class CFStringBytes : public ::testing::TestWithParam<BytesCase> {};

TEST_P(CFStringBytes, ConvertsWholeCharactersThatFit) {
    const BytesCase& c = GetParam();
    CFStringRef s = CFStringCreateWithCString(nullptr, c.utf8, kCFStringEncodingUTF8);
    ASSERT_NE(s, nullptr);
    // Must be at least as large as the largest room in the table, which is 64, since room is
    // passed on as the buffer's size.
    UInt8 buffer[64] = {};
    // Starts at a value no conversion can report, so a call that leaves it alone is noticed.
    CFIndex used = -1;
    // A negative room becomes a null buffer with size 0, which asks only for the space needed. The
    // false before it asks for plain bytes without a byte order mark.
    const CFIndex converted = CFStringGetBytes(s, CFRangeMake(0, CFStringGetLength(s)), c.encoding, c.lossByte, false,
                                               c.room < 0 ? nullptr : buffer, c.room < 0 ? 0 : c.room, &used);
    EXPECT_EQ(converted, c.converted);
    if (c.room >= 0) {
        // The output has no terminator, so the string is built from the reported byte count.
        // Comparing it checks the count and the contents together.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(used)), c.bytes);
    } else {
        EXPECT_EQ(used, static_cast<CFIndex>(c.bytes.size()));  // the room all of them take
    }
    CFRelease(s);
}

// A range inside the string converts only its own characters, a pair whole only when both its units lie in it, and
// a unit of a pair on its own is a character no encoding has.
TEST(CFString, ARangeConvertsTheCharactersInsideIt) {
    // The units are S, a, l and ă at 0 to 3, a space at 4, the emoji's pair at 5 and 6, and the
    // exclamation mark at 7. A range of 4 and 2 therefore cuts the pair after its first unit, and
    // one of 6 and 2 starts with its second.
    CFStringRef s = CFStringCreateWithCString(nullptr, "Sal\xC4\x83 \xF0\x9F\x8E\xB9!", kCFStringEncodingUTF8);
    ASSERT_EQ(CFStringGetLength(s), 8);
    struct Case {
        CFRange range;
        UInt8 lossByte;
        std::string bytes;
        CFIndex converted;
    } const cases[] = {
        {CFRangeMake(3, 2), 0, "\xC4\x83 ", 2},
        {CFRangeMake(5, 3), 0, "\xF0\x9F\x8E\xB9!", 3},
        {CFRangeMake(4, 2), 0, " ", 1},   // the pair's first unit alone ends it
        {CFRangeMake(4, 2), '?', " ?", 2},
        {CFRangeMake(6, 2), '?', "?!", 2},  // the pair's second unit alone
        {CFRangeMake(7, 2), 0, "", 0},     // beyond the string
    };
    // The last range starts at the final unit but reaches one past the end. It converts nothing,
    // not even the unit that does exist, and must still set used to 0 for the comparison to hold.
    for (const Case& c : cases) {
        UInt8 buffer[16] = {};
        CFIndex used = -1;
        const CFIndex converted =
            CFStringGetBytes(s, c.range, kCFStringEncodingUTF8, c.lossByte, false, buffer, sizeof buffer, &used);
        EXPECT_EQ(converted, c.converted) << c.range.location << "+" << c.range.length;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(used)), c.bytes)
            << c.range.location << "+" << c.range.length;
    }
    CFRelease(s);
}


// Makes one test for each table row and takes its name from the row, so a failure points at the
// case and not at an index.
INSTANTIATE_TEST_SUITE_P(Cases, CFStringBytes, ::testing::ValuesIn(kBytesCases),
                         [](const ::testing::TestParamInfo<BytesCase>& p) { return std::string(p.param.name); });

}  // namespace
