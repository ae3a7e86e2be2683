/*
 * Checks the UUID calls through pointer identity, byte equality and text. One constant, built from
 * sixteen fixed bytes, is the reference the parsing and copying tests compare against. The
 * constant is borrowed and so is not released in ordinary use, while whatever a create call
 * returns is released by the test that made it. Text goes both ways through two helpers, so the
 * random UUIDs can be checked by a full round trip.
 */
#include <gtest/gtest.h>

#include <string>

#include "CFString.h"
#include "CFUUID.h"

namespace {

std::string text(CFStringRef s) {
    char buffer[256];
    return CFStringGetCString(s, buffer, sizeof buffer, kCFStringEncodingUTF8) ? buffer : "<unconvertible>";
}

// The caller owns a non-null result. The temporary string is released before the return, whether
// or not the text parsed.
CFUUIDRef fromText(const char* t) {
    CFStringRef s = CFStringCreateWithCString(nullptr, t, kCFStringEncodingUTF8);
    CFUUIDRef uuid = CFUUIDCreateFromString(nullptr, s);
    CFRelease(s);
    return uuid;
}

// The transporter plug-in type, B0B75C3A-E599-4656-A93B-C8F2F65B521D.
CFUUIDRef halFactoryType() {
    return CFUUIDGetConstantUUIDWithBytes(nullptr, 0xB0, 0xB7, 0x5C, 0x3A, 0xE5, 0x99, 0x46, 0x56, 0xA9, 0x3B, 0xC8,
                                          0xF2, 0xF6, 0x5B, 0x52, 0x1D);
}

}  // namespace

TEST(CFUUID, ConstantsWithTheSameBytesAreOneObjectThatReleasesCannotFree) {
    CFUUIDRef a = halFactoryType();
    CFUUIDRef b = halFactoryType();
    EXPECT_EQ(a, b);
    // Five releases outnumber the two fetches above, so an ordinarily counted object would be gone
    // by now. The next lookup must still give the same pointer.
    for (int i = 0; i < 5; ++i) CFRelease(a);
    EXPECT_EQ(halFactoryType(), a);
    EXPECT_EQ(CFGetTypeID(a), CFUUIDGetTypeID());
    CFUUIDRef other = CFUUIDGetConstantUUIDWithBytes(nullptr, 0x09, 0x34, 0xDA, 0xF3, 0x38, 0x92, 0x11, 0xD8, 0x9C,
                                                     0x43, 0x00, 0x0A, 0x95, 0xC4, 0xAD, 0xC2);
    EXPECT_NE(other, a);
    EXPECT_FALSE(CFEqual(other, a));
}

TEST(CFUUID, CreatedUuidsAreDistinctObjectsEqualByBytes) {
    const CFUUIDBytes bytes = CFUUIDGetUUIDBytes(halFactoryType());
    CFUUIDRef made = CFUUIDCreateFromUUIDBytes(nullptr, bytes);
    // Equal bytes do not make a created UUID the shared constant: the pointers differ, and only
    // the comparisons by value hold.
    EXPECT_NE(made, halFactoryType());
    EXPECT_TRUE(CFEqual(made, halFactoryType()));
    EXPECT_TRUE(CFUUIDEqual(made, halFactoryType()));
    EXPECT_TRUE(CFUUIDGetUUIDBytes(made) == bytes);
    EXPECT_EQ(bytes.byte0, 0xB0);
    EXPECT_EQ(bytes.byte15, 0x1D);
    CFRelease(made);
}

TEST(CFUUID, StringFormIsUpperCaseAndParsesBackInAnyCase) {
    CFStringRef s = CFUUIDCreateString(nullptr, halFactoryType());
    EXPECT_EQ(text(s), "B0B75C3A-E599-4656-A93B-C8F2F65B521D");
    CFRelease(s);

    for (const char* form : {"B0B75C3A-E599-4656-A93B-C8F2F65B521D", "b0b75c3a-e599-4656-a93b-c8f2f65b521d",
                             "{b0b75c3a-E599-4656-A93B-C8F2F65B521D}"}) {
        CFUUIDRef parsed = fromText(form);
        ASSERT_NE(parsed, nullptr) << form;
        EXPECT_TRUE(CFEqual(parsed, halFactoryType())) << form;
        CFRelease(parsed);
    }
}

TEST(CFUUID, MalformedTextGivesNull) {
    // Several cases keep the right length of 36, so a length check alone would pass them: the
    // first hyphen one place late, a G for a hex digit, spaces for hyphens, a hyphen in a digit's
    // place. The others are one digit short, one too long, or lack the closing brace.
    for (const char* bad : {"", "B0B75C3A-E599-4656-A93B-C8F2F65B521", "B0B75C3A-E599-4656-A93B-C8F2F65B521DD",
                            "B0B75C3AE-599-4656-A93B-C8F2F65B521D", "G0B75C3A-E599-4656-A93B-C8F2F65B521D",
                            "B0B75C3A E599 4656 A93B C8F2F65B521D", "{B0B75C3A-E599-4656-A93B-C8F2F65B521D",
                            "B0B75C3A-E599-4656-A93B-C8F2F65B52-D"}) {
        EXPECT_EQ(fromText(bad), nullptr) << bad;
    }
    EXPECT_EQ(CFUUIDCreateFromString(nullptr, nullptr), nullptr);
}

TEST(CFUUID, CreatedRandomUuidsDifferAndCarryVersion4AndTheStandardVariant) {
    CFUUIDRef first = CFUUIDCreate(nullptr);
    CFUUIDRef second = CFUUIDCreate(nullptr);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(CFEqual(first, second));
    for (CFUUIDRef made : {first, second}) {
        const CFUUIDBytes bytes = CFUUIDGetUUIDBytes(made);
        // The version is the high half of byte 6 and the variant the top two bits of byte 8. In
        // the constant above, 0x46 >> 4 is 4 and 0xA9 >> 6 is 2.
        EXPECT_EQ(bytes.byte6 >> 4, 4);
        EXPECT_EQ(bytes.byte8 >> 6, 2);
        // Its text parses back to the same UUID.
        CFStringRef s = CFUUIDCreateString(nullptr, made);
        CFUUIDRef parsed = fromText(text(s).c_str());
        ASSERT_NE(parsed, nullptr);
        EXPECT_TRUE(CFEqual(parsed, made));
        CFRelease(parsed);
        CFRelease(s);
    }
    CFRelease(first);
    CFRelease(second);
}
