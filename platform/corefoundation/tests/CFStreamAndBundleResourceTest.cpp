/*
 * Tests reading files through Core Foundation streams, finding resources in the main bundle, and
 * two string conversions: Pascal strings and lowercasing. The file tests write their input under a
 * TarnTestRoot, make a URL for it and open a stream on that URL. readThroughStream() is the shared
 * path for property lists, and the bundle test uses it too, on the URL the bundle returned. The
 * main bundle is process-wide state, so the test that sets it also clears it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>

#include "CFBundle.h"
#include "CFPropertyList.h"
#include "CFString.h"
#include "CFTestText.h"
#include "TarnTestRoot.h"

namespace {

// Takes the path as bytes with an explicit length, and the final false says it is not a directory.
// The caller releases the URL.
CFURLRef urlOf(const std::string& path) {
    return CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(path.data()),
                                                   static_cast<CFIndex>(path.size()), false);
}


// One small list serves three uses: read whole from a file, cut short as a broken list, and stored
// as a bundle resource.
const char kPlist[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
    "\t<key>CONFIGURATION_PATH</key>\n\t<string>/Library/Presets</string>\n</dict>\n</plist>\n";

// Reads a property list as the programs read their bundle's lists: stream, open, create, close.
CFPropertyListRef readThroughStream(CFURLRef url, CFStringRef* error) {
    CFReadStreamRef stream = CFReadStreamCreateWithFile(nullptr, url);
    if (stream == nullptr) return nullptr;
    CFPropertyListRef list = nullptr;
    if (CFReadStreamOpen(stream)) {
        CFPropertyListFormat format{};
        // The length 0 asks for everything up to the end of the stream.
        list = CFPropertyListCreateFromStream(nullptr, stream, 0, kCFPropertyListImmutable, &format, error);
        // The format is checked only after a successful parse. EXPECT is used because an ASSERT
        // can stand only in functions that return void.
        if (list != nullptr) {
            EXPECT_EQ(format, kCFPropertyListXMLFormat_v1_0);
        }
        CFReadStreamClose(stream);
        // The status has to be read before the release below, while the stream still exists.
        EXPECT_EQ(CFReadStreamGetStatus(stream), kCFStreamStatusClosed);
    }
    CFRelease(stream);
    return list;
}

TEST(CFStream, PropertyListFromAFileStream) {
    TarnTestRoot root;
    const std::string path = root.home() + "/list.plist";
    // The temporary file stream is destroyed at the end of this statement, which flushes and
    // closes the file before it is read back.
    std::ofstream(path) << kPlist;
    CFURLRef url = urlOf(path);
    CFPropertyListRef list = readThroughStream(url, nullptr);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(textOf(static_cast<CFStringRef>(
                  CFDictionaryGetValue(static_cast<CFDictionaryRef>(list), CFSTR("CONFIGURATION_PATH")))),
              "/Library/Presets");
    CFRelease(list);
    CFRelease(url);
}

// Separates two failures: a file that cannot be opened, which the stream reports, and a file that
// opens but does not parse, which the property list reader reports.
TEST(CFStream, MissingFileFailsToOpenAndBrokenListSaysWhy) {
    TarnTestRoot root;
    CFURLRef missing = urlOf(root.home() + "/none.plist");
    // Creating the stream works although the file does not exist. The failure shows only when it
    // is opened.
    CFReadStreamRef stream = CFReadStreamCreateWithFile(nullptr, missing);
    EXPECT_FALSE(CFReadStreamOpen(stream));
    EXPECT_EQ(CFReadStreamGetStatus(stream), kCFStreamStatusError);
    CFStringRef error = nullptr;
    // Reading from the stream that failed to open gives null and a message of its own. The format
    // pointer is null here, so it is optional.
    EXPECT_EQ(CFPropertyListCreateFromStream(nullptr, stream, 0, kCFPropertyListImmutable, nullptr, &error), nullptr);
    EXPECT_EQ(textOf(error), "the stream is not open");
    CFRelease(error);
    CFRelease(stream);
    CFRelease(missing);

    const std::string path = root.home() + "/broken.plist";
    // The first 60 characters are the XML declaration with its line break, 39, and the opening
    // plist tag, 21. The file therefore ends right after that tag, with no value and no closing
    // tag.
    std::ofstream(path) << std::string(kPlist).substr(0, 60);
    CFURLRef broken = urlOf(path);
    // The earlier string was released, so the pointer is cleared before it is used for a second
    // result.
    error = nullptr;
    EXPECT_EQ(readThroughStream(broken, &error), nullptr);
    EXPECT_NE(textOf(error).find("Malformed property list"), std::string::npos) << textOf(error);
    CFRelease(error);
    CFRelease(broken);
}

// Seven bytes read through a buffer of four give 4, then 3, then 0. A zero means the end and -1
// means an error.
TEST(CFStream, ReadsInPiecesToTheEnd) {
    TarnTestRoot root;
    const std::string path = root.home() + "/bytes";
    std::ofstream(path) << "abcdefg";
    CFURLRef url = urlOf(path);
    CFReadStreamRef stream = CFReadStreamCreateWithFile(nullptr, url);
    UInt8 buffer[4];
    EXPECT_EQ(CFReadStreamRead(stream, buffer, 4), -1);  // not open yet
    ASSERT_TRUE(CFReadStreamOpen(stream));
    EXPECT_FALSE(CFReadStreamOpen(stream));  // once only
    CFRelease(stream);
    // A fresh stream gives the reads a clean start, apart from the refused second open.
    stream = CFReadStreamCreateWithFile(nullptr, url);
    ASSERT_TRUE(CFReadStreamOpen(stream));
    EXPECT_EQ(CFReadStreamRead(stream, buffer, 4), 4);
    EXPECT_EQ(CFReadStreamRead(stream, buffer, 4), 3);
    // Only the first three bytes belong to the second read. The fourth still holds the d from the
    // first.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 3), "efg");
    EXPECT_EQ(CFReadStreamRead(stream, buffer, 4), 0);
    EXPECT_EQ(CFReadStreamGetStatus(stream), kCFStreamStatusAtEnd);
    CFRelease(stream);
    CFRelease(url);
}

// The test names files by their paths inside the test root, and the resource URL must give the
// path that hostPath() maps them to, so an ordinary file stream can open it.
TEST(CFBundle, MainBundleResourcesAreHostFiles) {
    TarnTestRoot root;
    const std::string app = "/Applications/Tarn Tools/TarnManager.app";
    root.writeFile(app + "/Contents/Info.plist",
                   "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>CFBundleVersion</key>"
                   "<string>2.1</string></dict></plist>");
    root.writeFile(app + "/Contents/Resources/TarnManager.plist", kPlist);
    CFStringRef appPath = CFStringCreateWithCString(nullptr, app.c_str(), kCFStringEncodingUTF8);
    CFURLRef appURL = CFURLCreateWithFileSystemPath(nullptr, appPath, kCFURLPOSIXPathStyle, true);
    CFRelease(appPath);
    // Sets the main bundle for the whole process. It stays in force until it is cleared at the end
    // of the test.
    TarnCFBundleSetMainBundleURL(appURL);
    // Get functions lend their result, so neither the bundle nor the version string is released.
    // The resource URL and its path come from Copy functions and are.
    CFBundleRef main = CFBundleGetMainBundle();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(textOf(static_cast<CFStringRef>(CFBundleGetValueForInfoDictionaryKey(main, kCFBundleVersionKey))), "2.1");

    CFURLRef resource = CFBundleCopyResourceURL(main, CFSTR("TarnManager"), CFSTR("plist"), nullptr);
    ASSERT_NE(resource, nullptr);
    CFStringRef path = CFURLCopyFileSystemPath(resource, kCFURLPOSIXPathStyle);
    EXPECT_EQ(textOf(path), root.hostPath(app + "/Contents/Resources/TarnManager.plist"));
    CFPropertyListRef list = readThroughStream(resource, nullptr);
    EXPECT_NE(list, nullptr);
    if (list != nullptr) CFRelease(list);
    CFRelease(path);
    CFRelease(resource);

    // A name that contains a path must not lead out of the Resources folder. For ../Info the file
    // Contents/Info.plist does exist, so null shows a refusal and not just a missing file.
    for (CFStringRef name : {CFSTR("Missing"), CFSTR("../Info"), CFSTR("a/TarnManager")})
        EXPECT_EQ(CFBundleCopyResourceURL(main, name, CFSTR("plist"), nullptr), nullptr) << textOf(name);
    // The same file approached through the subdirectory argument, which must be refused as well.
    EXPECT_EQ(CFBundleCopyResourceURL(main, CFSTR("Info"), CFSTR("plist"), CFSTR("..")), nullptr);
    TarnCFBundleSetMainBundleURL(nullptr);
    CFRelease(appURL);
}

TEST(CFString, PascalStringsCarryTheirLengthByte) {
    const unsigned char pascal[] = {5, 'C', 'a', 'f', 0x8E, '!'};  // 0x8E is e-acute in Mac Roman
    CFStringRef s = CFStringCreateWithPascalString(nullptr, pascal, kCFStringEncodingMacRoman);
    EXPECT_EQ(textOf(s), "Caf\xC3\xA9!");
    // The first byte is the count, 5, and the text follows with no terminator, so the whole string
    // takes 6 bytes. Those 6 are compared below.
    Str255 back;
    ASSERT_TRUE(CFStringGetPascalString(s, back, sizeof back, kCFStringEncodingMacRoman));
    EXPECT_EQ(0, std::memcmp(back, pascal, sizeof pascal));
    Str31 small;
    // Five characters and the length byte need exactly 6 bytes. With room for 5 the call fails and
    // sets the length byte to 0, which leaves an empty Pascal string and not a cut one.
    EXPECT_TRUE(CFStringGetPascalString(s, small, 6, kCFStringEncodingMacRoman));
    EXPECT_FALSE(CFStringGetPascalString(s, small, 5, kCFStringEncodingMacRoman));
    EXPECT_EQ(small[0], 0);
    CFRelease(s);

    // A single length byte counts to 255 at most, so 256 characters fail even though the buffer
    // has room for 1024.
    CFStringRef tooLong = CFStringCreateWithCString(nullptr, std::string(256, 'x').c_str(), kCFStringEncodingASCII);
    unsigned char big[1024];
    EXPECT_FALSE(CFStringGetPascalString(tooLong, big, sizeof big, kCFStringEncodingASCII));
    CFRelease(tooLong);
}

TEST(CFString, LowercaseCopyLeavesTheOriginal) {
    CFStringRef id = CFSTR("{B72B94AA-57D8-11D9-A81C-000393B8C65E}");
    // A maximum length of 0 sets no limit on the mutable copy. Lowercasing then changes the copy
    // in place, and only the letters differ, not the digits or braces.
    CFMutableStringRef copy = CFStringCreateMutableCopy(nullptr, 0, id);
    CFStringLowercase(copy, nullptr);
    EXPECT_EQ(textOf(copy), "{b72b94aa-57d8-11d9-a81c-000393b8c65e}");
    EXPECT_EQ(textOf(id), "{B72B94AA-57D8-11D9-A81C-000393B8C65E}");
    CFRelease(copy);
}

}  // namespace
