/*
 * Checks how an application bundle is found and read: its path, the string values of its
 * Info.plist, its resources and localized strings, and the bundle path worked out from an
 * executable's path. The fixture stages one bundle's files and makes it the main bundle, then
 * clears that again, so no test leaves it set for the next. The executable tests work on paths
 * alone: they stage no file for the executables they name and compare the path that comes back,
 * which is relative to the system root.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "CFBundle.h"
#include "CFString.h"
#include "HostPath.h"
#include "NSBundle.h"
#include "TarnTestEnvironment.h"
#include "TestMainBundle.h"

namespace {

constexpr const char* kApp = "/Applications/Tarn Tools/Sample.app";

class BundleTest : public TarnTestEnvironment {
protected:
    BundleTest() {
        // The integer under CFBundleSignature gives the tests a key that is present but holds no
        // string, which has to answer like a missing one.
        writeFile(std::string(kApp) + "/Contents/Info.plist",
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                  "<key>CFBundleVersion</key><string>1.2.3</string>"
                  "<key>CFBundleSignature</key><integer>7</integer></dict></plist>\n");
        // This table lies in English.lproj while TarnManager.plist lies directly in Resources, so
        // pathForResource has to look in both places.
        writeFile(std::string(kApp) + "/Contents/Resources/English.lproj/Localizable.strings",
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                  "<key>String.OK</key><string>OK</string>"
                  "<key>String.Connecting</key><string>Connecting %s...</string></dict></plist>\n");
        writeFile(std::string(kApp) + "/Contents/Resources/TarnManager.plist", "<plist/>");
        TestMainBundle::set(kApp);
    }
    ~BundleTest() override { TestMainBundle::set(nullptr); }
};

TEST_F(BundleTest, TheMainBundleIsTheApplicationAndAnswersItsInfoAndResources) {
    NSBundle* bundle = NSBundle::mainBundle();
    ASSERT_NE(bundle, nullptr);
    EXPECT_EQ(bundle->bundlePath(), kApp);
    // Pointers are compared here: looking the bundle up by its path must give the same object, not
    // an equal copy.
    EXPECT_EQ(bundle, NSBundle::bundleWithPath(kApp));
    EXPECT_EQ(bundle->objectForInfoDictionaryKey("CFBundleVersion"), "1.2.3");
    EXPECT_EQ(bundle->objectForInfoDictionaryKey("CFBundleSignature"), std::nullopt);  // not a string
    EXPECT_EQ(bundle->objectForInfoDictionaryKey("Missing"), std::nullopt);
    EXPECT_EQ(bundle->pathForResource("TarnManager", "plist"), std::string(kApp) + "/Contents/Resources/TarnManager.plist");
    EXPECT_EQ(bundle->pathForResource("Localizable", "strings"),
              std::string(kApp) + "/Contents/Resources/English.lproj/Localizable.strings");
    EXPECT_EQ(bundle->pathForResource("normal", "icns"), std::nullopt);
}

TEST_F(BundleTest, LocalizedStringsAnswerAMissingKeyWithTheValueElseTheKey) {
    struct Case { const char* key; const char* value; const char* table; const char* expected; };
    // Localizable has no String.Unknown, so that key answers with Fallback when it is passed as
    // the value. No table named Other is staged, so String.OK comes back as the key itself
    // although Localizable translates it. The %s stays as it is, since the lookup does no
    // formatting.
    const Case cases[] = {
        {"String.OK", "", "", "OK"},
        {"String.Connecting", "", "Localizable", "Connecting %s..."},
        {"String.Unknown", "", "", "String.Unknown"},
        {"String.Unknown", "Fallback", "", "Fallback"},
        {"String.OK", "", "Other", "String.OK"},
    };
    NSBundle* bundle = NSBundle::mainBundle();
    for (const Case& c : cases)
        EXPECT_EQ(bundle->localizedStringForKey(c.key, c.value, c.table), c.expected) << c.key << " " << c.table;
}

TEST_F(BundleTest, NoBundleAtAPathAnswersNull) {
    EXPECT_EQ(NSBundle::bundleWithPath("/Applications/Tarn Tools/TarnRouta.app"), nullptr);
    // Takes effect at once: mainBundle must not go on answering with the bundle the fixture had
    // set.
    TestMainBundle::set(nullptr);
    EXPECT_EQ(NSBundle::mainBundle(), nullptr);  // a test executable is no application bundle
}

}  // namespace

namespace {

// Running applications are recognised by where their executables lie.
TEST_F(BundleTest, AnExecutableNamesItsApplicationBundleOnlyInsideOneUnderTheRoot) {
    struct Case { std::string hostPath; const char* expected; };
    // Each null row breaks one condition: the executable lies in Resources instead of MacOS, the
    // folder has no .app ending, or the path has the right shape but lies outside the root.
    const Case cases[] = {
        {hostPath("/Applications/Tarn Tools/TarnRouta.app/Contents/MacOS/TarnRouta"), "/Applications/Tarn Tools/TarnRouta.app"},
        {hostPath("/Applications/TarnRouta.app/Contents/Resources/TarnRouta"), nullptr},
        {hostPath("/Applications/TarnRouta/Contents/MacOS/TarnRouta"), nullptr},
        {"/opt/elsewhere/TarnRouta.app/Contents/MacOS/TarnRouta", nullptr},
    };
    for (const Case& c : cases) {
        CFStringRef path = TarnCFBundleCopyApplicationPathOfExecutable(c.hostPath.c_str());
        // A null result is settled here, because the conversion and the release below need a real
        // string.
        if (c.expected == nullptr) {
            EXPECT_EQ(path, nullptr) << c.hostPath;
            continue;
        }
        ASSERT_NE(path, nullptr) << c.hostPath;
        char text[1024];
        ASSERT_TRUE(CFStringGetCString(path, text, sizeof text, kCFStringEncodingUTF8));
        EXPECT_STREQ(text, c.expected);
        // The function's name has Copy in it, so by the Core Foundation rule the caller owns the
        // string and releases it once.
        CFRelease(path);
    }
}

}  // namespace

namespace {

// The kernel names a running executable by its real path; a root named through a link (a build folder reached
// through one) still holds it, and so does a root named by its real path for an executable started through a link.
TEST_F(BundleTest, AnExecutableIsFoundUnderARootNamedThroughALink) {
    const std::string link = home() + "/root-link";
    std::filesystem::create_directory_symlink(root(), link);
    const std::string inBundle = "/Applications/Tarn Tools/TarnRouta.app/Contents/MacOS/TarnRouta";
    struct Case { std::string root; std::string executable; };
    // The link stands on the root's side, on the executable's side, then on both. The last root
    // also ends in a slash, which must not spoil the comparison.
    const Case cases[] = {{link, root() + inBundle}, {root(), link + inBundle}, {link + "/", link + inBundle}};
    for (const Case& c : cases) {
        platform::SetSystemRoot(c.root);
        CFStringRef path = TarnCFBundleCopyApplicationPathOfExecutable(c.executable.c_str());
        ASSERT_NE(path, nullptr) << c.root << " " << c.executable;
        char text[1024];
        ASSERT_TRUE(CFStringGetCString(path, text, sizeof text, kCFStringEncodingUTF8));
        EXPECT_STREQ(text, "/Applications/Tarn Tools/TarnRouta.app") << c.root;
        CFRelease(path);
    }
    // The loop leaves the link with its trailing slash as the root, so the fixture's own root is
    // put back.
    platform::SetSystemRoot(root());
}

}  // namespace
