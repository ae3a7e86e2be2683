// Arrays, dictionaries, numbers, booleans, data and URLs.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "CFArray.h"
#include "CFData.h"
#include "CFDictionary.h"
#include "CFNumber.h"
#include "CFString.h"
#include "CFURL.h"

namespace {

// Checks the collection and value types through their C interface: a test builds objects, looks at
// contents and retain counts, then releases what it created. Two helpers cross between C++ and CF
// text, one making a string the caller must release, the other copying a string out so that
// comparisons are by text and a mismatch prints readably. Strings from CFSTR are constants and are
// passed in without a release. Apart from such constants the tests share nothing, so their order
// does not matter.
CFStringRef make(const char* text) { return CFStringCreateWithCString(nullptr, text, kCFStringEncodingUTF8); }

// The buffer holds 255 bytes and the terminator. A string that does not fit or convert gives the
// marker text, so a comparison fails instead of reading an unset buffer.
std::string text(CFStringRef s) {
    char buffer[256];
    return CFStringGetCString(s, buffer, sizeof buffer, kCFStringEncodingUTF8) ? buffer : "<unconvertible>";
}

}  // namespace

TEST(CFArray, RetainsItsValuesAndGivesThemBackInOrder) {
    CFStringRef a = make("a");
    CFStringRef b = make("b");
    CFMutableArrayRef array = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    CFArrayAppendValue(array, a);
    CFArrayAppendValue(array, b);
    // One reference is the creator's and one the array's, taken through the type callbacks.
    EXPECT_EQ(CFGetRetainCount(a), 2);
    EXPECT_EQ(CFArrayGetCount(array), 2);
    EXPECT_EQ(CFArrayGetValueAtIndex(array, 0), a);
    EXPECT_EQ(CFArrayGetValueAtIndex(array, 1), b);
    // Valid indexes are 0 and 1 here. One past the end and a negative index both answer null.
    EXPECT_EQ(CFArrayGetValueAtIndex(array, 2), nullptr);
    EXPECT_EQ(CFArrayGetValueAtIndex(array, -1), nullptr);
    EXPECT_EQ(CFGetTypeID(array), CFArrayGetTypeID());

    // New strings with equal text, so equality has to compare the elements' contents and not their
    // addresses.
    const void* values[] = {make("a"), make("b")};
    CFArrayRef same = CFArrayCreate(nullptr, values, 2, &kCFTypeArrayCallBacks);
    EXPECT_TRUE(CFEqual(array, same));
    // The array holds its own references, so the creator's can go before the array does.
    CFRelease(values[0]);
    CFRelease(values[1]);
    CFRelease(same);

    CFRelease(array);
    EXPECT_EQ(CFGetRetainCount(a), 1);
    CFRelease(a);
    CFRelease(b);
}

// Without callbacks the array must treat its values as bare addresses. The value here points to an
// int on the stack, so retaining or releasing it as a CF object would be invalid.
TEST(CFArray, NullCallbacksKeepPlainPointers) {
    int x = 0;
    CFMutableArrayRef array = CFArrayCreateMutable(nullptr, 0, nullptr);
    CFArrayAppendValue(array, &x);
    EXPECT_EQ(CFArrayGetValueAtIndex(array, 0), &x);
    CFRelease(array);
}

TEST(CFDictionary, FindsKeysByValueAndKeepsInsertionOrder) {
    CFMutableDictionaryRef dict =
        CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    // Made at run time, unlike the constants around it, so that its retain count shows what the
    // dictionary holds.
    CFStringRef one = make("1");
    CFDictionarySetValue(dict, CFSTR("model"), CFSTR("Streaming Driver"));
    CFDictionarySetValue(dict, CFSTR("vendor"), one);
    EXPECT_EQ(CFGetRetainCount(one), 2);

    CFStringRef key = make("model");  // another object with the same text
    EXPECT_EQ(text(static_cast<CFStringRef>(CFDictionaryGetValue(dict, key))), "Streaming Driver");
    EXPECT_TRUE(CFDictionaryContainsKey(dict, key));
    EXPECT_EQ(CFDictionaryGetValue(dict, CFSTR("absent")), nullptr);

    // Replacing keeps the key's place and releases the old value.
    CFDictionarySetValue(dict, CFSTR("vendor"), CFSTR("Velmor"));
    EXPECT_EQ(CFGetRetainCount(one), 1);
    // In sorted order "modelID" would come between "model" and "vendor". Expecting it last tells
    // insertion order from sorted order.
    CFDictionarySetValue(dict, CFSTR("modelID"), CFSTR("7"));
    // Fatal on a mismatch, because the arrays below have room for exactly three entries.
    ASSERT_EQ(CFDictionaryGetCount(dict), 3);
    const void* keys[3];
    const void* values[3];
    CFDictionaryGetKeysAndValues(dict, keys, values);
    EXPECT_EQ(text(static_cast<CFStringRef>(keys[0])), "model");
    EXPECT_EQ(text(static_cast<CFStringRef>(keys[1])), "vendor");
    EXPECT_EQ(text(static_cast<CFStringRef>(values[1])), "Velmor");
    EXPECT_EQ(text(static_cast<CFStringRef>(keys[2])), "modelID");

    // Removes by an equal key that is not the object stored in the dictionary.
    CFDictionaryRemoveValue(dict, key);
    EXPECT_EQ(CFDictionaryGetCount(dict), 2);
    EXPECT_FALSE(CFDictionaryContainsKey(dict, CFSTR("model")));
    CFRelease(key);
    CFRelease(one);
    CFRelease(dict);
}

TEST(CFDictionary, EqualityComparesContentsWhateverTheOrder) {
    // Both pairs of arrays say a is true and b is "x", listed in opposite order.
    const void* keys1[] = {CFSTR("a"), CFSTR("b")};
    const void* values1[] = {kCFBooleanTrue, CFSTR("x")};
    const void* keys2[] = {CFSTR("b"), CFSTR("a")};
    const void* values2[] = {CFSTR("x"), kCFBooleanTrue};
    CFDictionaryRef d1 = CFDictionaryCreate(nullptr, keys1, values1, 2, &kCFTypeDictionaryKeyCallBacks,
                                            &kCFTypeDictionaryValueCallBacks);
    CFDictionaryRef d2 = CFDictionaryCreate(nullptr, keys2, values2, 2, &kCFTypeDictionaryKeyCallBacks,
                                            &kCFTypeDictionaryValueCallBacks);
    EXPECT_TRUE(CFEqual(d1, d2));
    // Paired with keys2, this gives b as "x" and a as false, so d3 differs from d1 in one value
    // only.
    const void* values3[] = {CFSTR("x"), kCFBooleanFalse};
    CFDictionaryRef d3 = CFDictionaryCreate(nullptr, keys2, values3, 2, &kCFTypeDictionaryKeyCallBacks,
                                            &kCFTypeDictionaryValueCallBacks);
    EXPECT_FALSE(CFEqual(d1, d3));
    CFRelease(d1);
    CFRelease(d2);
    CFRelease(d3);
}

TEST(CFNumber, ConvertsBetweenTypesAndReportsLoss) {
    const SInt32 big = 70000;
    CFNumberRef n = CFNumberCreate(nullptr, kCFNumberSInt32Type, &big);
    SInt16 small = 0;
    // 70000 is above 32767, the largest SInt16, so the conversion reports loss.
    EXPECT_FALSE(CFNumberGetValue(n, kCFNumberSInt16Type, &small));
    SInt64 wide = 0;
    EXPECT_TRUE(CFNumberGetValue(n, kCFNumberSInt64Type, &wide));
    EXPECT_EQ(wide, 70000);
    double d = 0;
    EXPECT_TRUE(CFNumberGetValue(n, kCFNumberDoubleType, &d));
    EXPECT_EQ(d, 70000.0);
    // Reading it as a double above does not change its kind: it was created from an integer.
    EXPECT_FALSE(CFNumberIsFloatType(n));
    EXPECT_EQ(CFGetTypeID(n), CFNumberGetTypeID());

    const double half = 2.5;
    CFNumberRef r = CFNumberCreate(nullptr, kCFNumberFloat64Type, &half);
    int i = 0;
    EXPECT_FALSE(CFNumberGetValue(r, kCFNumberIntType, &i));
    // A false result does not mean the output is untouched: 2.5 is cut to 2 and stored, and false
    // reports the lost half.
    EXPECT_EQ(i, 2);
    EXPECT_TRUE(CFNumberIsFloatType(r));

    const SInt64 max = std::numeric_limits<SInt64>::max();
    CFNumberRef m = CFNumberCreate(nullptr, kCFNumberSInt64Type, &max);
    EXPECT_FALSE(CFNumberGetValue(m, kCFNumberDoubleType, &d));  // 2^63 - 1 has no exact double

    const double seventyThousand = 70000.0;
    // Equality goes by numeric value, so an SInt32 of 70000 equals a double of 70000.0.
    CFNumberRef same = CFNumberCreate(nullptr, kCFNumberDoubleType, &seventyThousand);
    EXPECT_TRUE(CFEqual(n, same));
    EXPECT_FALSE(CFEqual(n, r));
    for (CFNumberRef x : {n, r, m, same}) CFRelease(x);
}

TEST(CFBoolean, TwoConstantsOfTheirOwnType) {
    EXPECT_TRUE(CFBooleanGetValue(kCFBooleanTrue));
    EXPECT_FALSE(CFBooleanGetValue(kCFBooleanFalse));
    // Releasing a constant must not destroy it, as the next read confirms.
    CFRelease(kCFBooleanTrue);
    EXPECT_TRUE(CFBooleanGetValue(kCFBooleanTrue));
    EXPECT_EQ(CFGetTypeID(kCFBooleanTrue), CFBooleanGetTypeID());
    EXPECT_NE(CFBooleanGetTypeID(), CFNumberGetTypeID());
    EXPECT_FALSE(CFEqual(kCFBooleanTrue, kCFBooleanFalse));
}

TEST(CFData, KeepsACopyOfTheBytes) {
    UInt8 bytes[] = {0, 1, 0xFF, 0x80};
    CFDataRef data = CFDataCreate(nullptr, bytes, 4);
    // Changes the source after creation. The data must still begin with 0.
    bytes[0] = 9;
    ASSERT_EQ(CFDataGetLength(data), 4);
    EXPECT_EQ(CFDataGetBytePtr(data)[0], 0);
    UInt8 out[2] = {};
    // Location 2 and length 2 select the last two bytes, 0xFF and 0x80.
    CFDataGetBytes(data, CFRangeMake(2, 2), out);
    EXPECT_EQ(out[0], 0xFF);
    EXPECT_EQ(out[1], 0x80);
    CFDataGetBytes(data, CFRangeMake(3, 2), out);  // out of range: nothing copied
    // The range 3 to 5 passes the length of 4. Copying even its one valid byte would have put 0x80
    // here.
    EXPECT_EQ(out[0], 0xFF);
    CFRelease(data);
}

TEST(CFURL, KeepsThePosixPathItWasMadeFrom) {
    struct Case {
        const char* path;
        const char* back;
    };
    // Doubled and trailing slashes are dropped from the path that comes back, but a lone "/"
    // stays, and a relative path stays relative.
    const Case cases[] = {
        {"/Library/Application Support/Tarn/HAL/HAL-4c7e15-000007.bundle",
         "/Library/Application Support/Tarn/HAL/HAL-4c7e15-000007.bundle"},
        {"/Library/Application Support//Tarn/HAL/", "/Library/Application Support/Tarn/HAL"},
        {"/", "/"},
        {"relative/file", "relative/file"},
    };
    for (const Case& c : cases) {
        CFStringRef path = CFStringCreateWithCString(nullptr, c.path, kCFStringEncodingMacRoman);
        CFURLRef url = CFURLCreateWithFileSystemPath(nullptr, path, kCFURLPOSIXPathStyle, true);
        ASSERT_NE(url, nullptr) << c.path;
        CFStringRef back = CFURLCopyFileSystemPath(url, kCFURLPOSIXPathStyle);
        EXPECT_EQ(text(back), c.back);
        // The directory flag comes from the creating call, so it holds although the returned path
        // has no trailing slash.
        EXPECT_TRUE(CFURLHasDirectoryPath(url));
        UInt8 buffer[256];
        ASSERT_TRUE(CFURLGetFileSystemRepresentation(url, true, buffer, sizeof buffer));
        EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer)), c.back);
        CFRelease(back);
        CFRelease(url);
        CFRelease(path);
    }
    EXPECT_EQ(CFURLCreateWithFileSystemPath(nullptr, CFSTR("Macintosh HD:Library"), kCFURLHFSPathStyle, true),
              nullptr);
    EXPECT_EQ(CFURLCreateWithFileSystemPath(nullptr, CFSTR(""), kCFURLPOSIXPathStyle, true), nullptr);
    const UInt8 raw[] = "/tmp/x";
    // The length 6 leaves out the literal's terminating zero.
    CFURLRef file = CFURLCreateFromFileSystemRepresentation(nullptr, raw, 6, false);
    EXPECT_FALSE(CFURLHasDirectoryPath(file));
    UInt8 tiny[4];
    // "/tmp/x" needs 6 bytes and a terminator, so 4 bytes must be refused and not filled with a
    // cut path.
    EXPECT_FALSE(CFURLGetFileSystemRepresentation(file, true, tiny, sizeof tiny));
    CFRelease(file);
}
