// Bundles and plug-ins, loaded the way the system's plug-in manager loads them: make a CFString of the bundle's
// Mac path, a directory URL from it, CFPlugInCreate, then ask each factory of the type for an instance until
// one answers the interface.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "CFBundle.h"
#include "CFPlugIn.h"
#include "CFString.h"
#include "TarnTestEnvironment.h"
#include "TestPlugInInterface.h"

namespace fs = std::filesystem;

namespace {

// Takes bundles from a Mac path to a working interface, and checks where that way must end in
// null. The helpers build on one another: a path becomes a directory URL, the URL a plug-in, and
// the plug-in's factory list the first interface that answers. The fixture installs the staged
// bundles before a test body runs, and tests of bad input write further bundles into the same
// folder. The last test needs no bundle and works on the instance counts per factory alone. URLs,
// UUIDs and factory arrays go back through CFRelease, interfaces through their own Release.
const std::string kFolder = CF_TEST_FOLDER;

// The path string can be released at once, since the URL does not depend on the caller's
// reference. The last argument marks the URL as a directory even when the path has no trailing
// slash. The caller releases the result.
CFURLRef bundleURL(const std::string& macPath) {
    CFStringRef path = CFStringCreateWithCString(nullptr, macPath.c_str(), kCFStringEncodingMacRoman);
    CFURLRef url = CFURLCreateWithFileSystemPath(nullptr, path, kCFURLPOSIXPathStyle, true);
    CFRelease(path);
    return url;
}

// Passes a null from CFPlugInCreate straight on, so the same helper serves the tests that expect
// loading to fail.
CFPlugInRef load(const std::string& macPath) {
    CFURLRef url = bundleURL(macPath);
    CFPlugInRef plugIn = CFPlugInCreate(nullptr, url);
    CFRelease(url);
    return plugIn;
}

// Takes an untyped reference because values from an info dictionary come without a static type.
// Text longer than 255 bytes in UTF-8 gives the marker too.
std::string text(CFTypeRef s) {
    char buffer[256];
    return CFStringGetCString(static_cast<CFStringRef>(s), buffer, sizeof buffer, kCFStringEncodingUTF8)
               ? buffer
               : "<not a string>";
}

// The caller owns the UUID; the string it was parsed from is released here.
CFUUIDRef uuid(const char* text) {
    CFStringRef s = CFStringCreateWithCString(nullptr, text, kCFStringEncodingUTF8);
    CFUUIDRef u = CFUUIDCreateFromString(nullptr, s);
    CFRelease(s);
    return u;
}

// The first interface that an instance of the plug-in's factories answers for the type, in factory order;
// every instance is released, the interface keeps its own reference.
ITestIdentity* firstAnsweringInterface(CFPlugInRef plugIn, CFUUIDRef type) {
    // Null means that no factory serves the type. Otherwise the array is the caller's and is
    // released after the loop.
    CFArrayRef factories = CFPlugInFindFactoriesForPlugInTypeInPlugIn(type, plugIn);
    if (factories == nullptr) return nullptr;
    void* found = nullptr;
    for (CFIndex i = 0; i < CFArrayGetCount(factories) && found == nullptr; ++i) {
        // Borrowed from the array, so it must not be used after the array's release.
        auto factory = static_cast<CFUUIDRef>(CFArrayGetValueAtIndex(factories, i));
        auto* instance = static_cast<ITestUnknown*>(CFPlugInInstanceCreate(nullptr, factory, type));
        // A factory may decline the type, in which case the next one is tried.
        if (instance == nullptr) continue;
        // A negative result is a failure. Clearing the pointer then keeps the loop going and stops
        // a leftover value from being returned as an interface.
        if (instance->QueryInterface(CFUUIDGetUUIDBytes(type), &found) < 0) found = nullptr;
        // Must follow the query: on success the interface's reference keeps the object alive, on
        // failure this gives up the instance.
        instance->Release();
    }
    CFRelease(factories);
    // The cast holds because the query asked for the interface under the type's own UUID.
    return static_cast<ITestIdentity*>(found);
}

// A well-formed property list in which the type ending in 11 names the factory ending in 01, whose
// function is called F. The malformed cases are mostly made by changing one part of it, so the
// text searched for there must match this one exactly. "Broken" occurs once, as the executable's
// name.
const char kValidInfo[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
    "<key>CFBundleExecutable</key><string>Broken</string>"
    "<key>CFPlugInFactories</key><dict><key>6F1C3A52-8D0E-4B7A-9C21-3E5D7F901A01</key><string>F</string></dict>"
    "<key>CFPlugInTypes</key><dict><key>6F1C3A52-8D0E-4B7A-9C21-3E5D7F901A11</key>"
    "<array><string>6F1C3A52-8D0E-4B7A-9C21-3E5D7F901A01</string></array></dict>"
    "</dict></plist>";

}  // namespace

class CFPlugInTest : public TarnTestEnvironment {
protected:
    // The test framework builds a new fixture object for each test, so the bundles are installed
    // anew before each body.
    CFPlugInTest() { installStagedBundles(kFolder, CF_TEST_STAGE_DIR); }
};

TEST_F(CFPlugInTest, StagedBundleIsLaidOutAsOnTheMac) {
    // The file checks go to the host's file system, so the Mac path is translated first.
    const std::string contents = hostPath(kFolder + "/TwoFactories.bundle/Contents");
    EXPECT_TRUE(fs::is_regular_file(contents + "/Info.plist"));
    EXPECT_TRUE(fs::is_regular_file(contents + "/MacOS/TwoFactories"));

    CFURLRef url = bundleURL(kFolder + "/TwoFactories.bundle");
    CFBundleRef bundle = CFBundleCreate(nullptr, url);
    ASSERT_NE(bundle, nullptr);
    EXPECT_EQ(text(CFBundleGetValueForInfoDictionaryKey(bundle, kCFBundleExecutableKey)), "TwoFactories");
    EXPECT_EQ(text(CFBundleGetValueForInfoDictionaryKey(bundle, kCFBundleNameKey)), "TwoFactories");
    CFURLRef back = CFBundleCopyBundleURL(bundle);
    // Compares by value: the bundle may hand back another URL object for the same place.
    EXPECT_TRUE(CFEqual(back, url));
    CFRelease(back);
    CFRelease(bundle);
    CFRelease(url);
}

TEST_F(CFPlugInTest, TheSecondFactoryAnswersWhenTheFirstDoesNot) {
    CFPlugInRef plugIn = load(kFolder + "/TwoFactories.bundle");
    ASSERT_NE(plugIn, nullptr);

    CFArrayRef factories = CFPlugInFindFactoriesForPlugInTypeInPlugIn(TestPlugInType(), plugIn);
    // Fatal, as are the checks on the count and the answer below, because the lines after them use
    // the result directly.
    ASSERT_NE(factories, nullptr);
    ASSERT_EQ(CFArrayGetCount(factories), 2);
    CFUUIDRef first = uuid(kFirstFactoryText);
    CFUUIDRef second = uuid(kSecondFactoryText);
    // The order matters: the helper asks index 0 first, so the "second" identity below proves that
    // it went past a factory that did not answer.
    EXPECT_TRUE(CFEqual(CFArrayGetValueAtIndex(factories, 0), first));
    EXPECT_TRUE(CFEqual(CFArrayGetValueAtIndex(factories, 1), second));
    CFRelease(factories);

    ITestIdentity* answer = firstAnsweringInterface(plugIn, TestPlugInType());
    ASSERT_NE(answer, nullptr);
    EXPECT_STREQ(answer->Identity(), "second");
    // The first factory's instance was released; the second's lives on in the interface.
    EXPECT_EQ(TarnCFPlugInGetInstanceCountForFactory(first), 0);
    EXPECT_EQ(TarnCFPlugInGetInstanceCountForFactory(second), 1);
    // Gives up the last reference to the instance, which takes the factory's count from 1 to 0.
    answer->Release();
    EXPECT_EQ(TarnCFPlugInGetInstanceCountForFactory(second), 0);
    CFRelease(first);
    CFRelease(second);
}

TEST_F(CFPlugInTest, LoadingTwiceGivesTheSamePlugInAndIndependentInstances) {
    CFPlugInRef once = load(kFolder + "/TwoFactories.bundle");
    ASSERT_NE(once, nullptr);
    // Taken as a baseline, since the number of references held inside the library is no concern of
    // this test.
    const CFIndex count = CFGetRetainCount(once);
    // The trailing slash makes the path text differ while naming the same bundle, so the match
    // cannot rest on the raw text.
    CFPlugInRef twice = load(kFolder + "/TwoFactories.bundle/");
    EXPECT_EQ(once, twice);
    EXPECT_EQ(CFGetRetainCount(once), count + 1);

    ITestIdentity* a = firstAnsweringInterface(once, TestPlugInType());
    ITestIdentity* b = firstAnsweringInterface(twice, TestPlugInType());
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // One plug-in object, but each request makes an instance of its own, and each has to be
    // released.
    EXPECT_NE(a, b);
    a->Release();
    b->Release();
}

TEST_F(CFPlugInTest, BundlesWithTheSameSymbolAndFactoryEachMakeTheirOwnInstances) {
    // Both are loaded before either is used, so a mix-up between their equal symbols and factory
    // UUIDs would show in the identities below.
    CFPlugInRef alpha = load(kFolder + "/Alpha.bundle");
    CFPlugInRef beta = load(kFolder + "/Beta.bundle");
    ASSERT_NE(alpha, nullptr);
    ASSERT_NE(beta, nullptr);
    EXPECT_NE(alpha, beta);

    // Loaded in either order, each plug-in's factory list leads to its own code.
    for (CFPlugInRef plugIn : {beta, alpha, beta}) {
        ITestIdentity* answer = firstAnsweringInterface(plugIn, TestPlugInType());
        ASSERT_NE(answer, nullptr);
        // Beta is asked before and after Alpha, so neither the last one loaded nor the last one
        // used may decide whose code runs.
        EXPECT_STREQ(answer->Identity(), plugIn == alpha ? "Alpha" : "Beta");
        answer->Release();
    }
}

TEST_F(CFPlugInTest, InstancesAreMadeOnlyForTheTypesAFactoryServes) {
    CFPlugInRef plugIn = load(kFolder + "/TwoFactories.bundle");
    ASSERT_NE(plugIn, nullptr);
    CFUUIDRef otherType = uuid("6F1C3A52-8D0E-4B7A-9C21-3E5D7F901AFF");
    // No match gives null and not an empty array, which is why the helper above tests for null
    // first.
    EXPECT_EQ(CFPlugInFindFactoriesForPlugInTypeInPlugIn(otherType, plugIn), nullptr);
    CFUUIDRef second = uuid(kSecondFactoryText);
    // Here the factory is known but does not serve the type; the next check turns this round, with
    // a known type and an unknown factory.
    EXPECT_EQ(CFPlugInInstanceCreate(nullptr, second, otherType), nullptr);
    CFUUIDRef unknownFactory = uuid("6F1C3A52-8D0E-4B7A-9C21-3E5D7F901AEE");
    EXPECT_EQ(CFPlugInInstanceCreate(nullptr, unknownFactory, TestPlugInType()), nullptr);
    // A factory UUID made elsewhere with the right bytes still finds the factory.
    auto* instance = static_cast<ITestUnknown*>(CFPlugInInstanceCreate(nullptr, second, TestPlugInType()));
    ASSERT_NE(instance, nullptr);
    instance->Release();
    CFRelease(otherType);
    CFRelease(second);
    CFRelease(unknownFactory);
}

TEST_F(CFPlugInTest, MissingBundlesGiveNull) {
    // Three stages of absence follow: no folder at all, a folder with nothing in it, and a
    // Contents folder without an Info.plist.
    EXPECT_EQ(load(kFolder + "/Absent.bundle"), nullptr);
    makeFolder(kFolder + "/Empty.bundle");
    EXPECT_EQ(load(kFolder + "/Empty.bundle"), nullptr);
    makeFolder(kFolder + "/NoInfo.bundle/Contents/MacOS");
    EXPECT_EQ(load(kFolder + "/NoInfo.bundle"), nullptr);
    CFURLRef url = bundleURL(kFolder + "/Absent.bundle");
    EXPECT_EQ(CFBundleCreate(nullptr, url), nullptr);
    CFRelease(url);
    // A null URL is an accepted argument that gives null.
    EXPECT_EQ(CFPlugInCreate(nullptr, nullptr), nullptr);
}

TEST_F(CFPlugInTest, MalformedBundlesGiveNull) {
    const std::string info = kValidInfo;
    // Swaps the first occurrence in a copy of the valid list. The text must be present: a failed
    // find gives npos, and replace then throws std::out_of_range.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string s = info;
        s.replace(s.find(from), from.size(), to);
        return s;
    };
    struct Case {
        const char* name;
        std::string infoPlist;
        std::string executable;  // content written to Contents/MacOS/Broken, if any
    };
    const std::string notAnObject = "this is not a shared object";
    // The replaced pieces keep the XML well formed where the fault is meant to lie in the
    // contents. For "factories not a dictionary", an empty array takes the key and the old
    // dictionary moves to a key x. For "type names an unknown factory", the text searched for
    // includes the closing array tag, so only the type's list changes and the factory's own entry
    // stays.
    const Case cases[] = {
        {"empty Info.plist", "", notAnObject},
        {"truncated Info.plist", info.substr(0, info.size() / 2), notAnObject},
        {"not XML", "CFBundleExecutable = Broken;", notAnObject},
        {"array at the root", "<plist version=\"1.0\"><array/></plist>", notAnObject},
        {"no executable key", replaced("<key>CFBundleExecutable</key><string>Broken</string>", ""), notAnObject},
        {"executable not a string",
         replaced("<string>Broken</string>", "<integer>1</integer>"), notAnObject},
        {"executable leaves the bundle", replaced("<string>Broken</string>", "<string>../../Broken</string>"),
         notAnObject},
        {"bad factory UUID", replaced("<key>6F1C3A52-8D0E-4B7A-9C21-3E5D7F901A01</key>", "<key>nope</key>"),
         notAnObject},
        {"factories not a dictionary",
         replaced("<key>CFPlugInFactories</key><dict>", "<key>CFPlugInFactories</key><array/><key>x</key><dict>"),
         notAnObject},
        {"type names an unknown factory",
         replaced("<string>6F1C3A52-8D0E-4B7A-9C21-3E5D7F901A01</string></array>",
                  "<string>6F1C3A52-8D0E-4B7A-9C21-3E5D7F901A09</string></array>"),
         notAnObject},
        {"type factories not an array", replaced("<array><string>6F1C3A52-8D0E-4B7A-9C21-3E5D7F901A01</string></array>",
                                                 "<string>6F1C3A52-8D0E-4B7A-9C21-3E5D7F901A01</string>"),
         notAnObject},
        {"executable missing", info, ""},
        {"executable not a shared object", info, notAnObject},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Each case gets its own folder, Broken0 to Broken12, so no result can come from a bundle
        // loaded earlier under the same path.
        const std::string bundle = kFolder + "/Broken" + std::to_string(n++) + ".bundle";
        writeFile(bundle + "/Contents/Info.plist", c.infoPlist);
        // An empty string stands for no file, which leaves the bundle without its executable.
        if (!c.executable.empty()) writeFile(bundle + "/Contents/MacOS/Broken", c.executable);
        // Not fatal, so one failing case does not hide the others; the name tells which it was.
        EXPECT_EQ(load(bundle), nullptr) << c.name;
    }
}

TEST_F(CFPlugInTest, AFactoryFunctionTheExecutableLacksMakesNoInstance) {
    // A real executable whose Info.plist names a function it does not export.
    const std::string bundle = kFolder + "/Misnamed.bundle";
    // Cuts out the 6 letters of "Broken" and puts "Exe" in their place. The position comes from a
    // second temporary string with the same contents.
    writeFile(bundle + "/Contents/Info.plist",
              std::string(kValidInfo).replace(std::string(kValidInfo).find("Broken"), 6, "Exe"));
    // Has to come before the copy, as copy_file does not create missing parent folders.
    makeFolder(bundle + "/Contents/MacOS");
    fs::copy_file(hostPath(kFolder + "/TwoFactories.bundle/Contents/MacOS/TwoFactories"),
                  hostPath(bundle + "/Contents/MacOS/Exe"));
    CFPlugInRef plugIn = load(bundle);
    // Loading succeeds all the same: a function name that the executable lacks does not make the
    // bundle itself unusable.
    ASSERT_NE(plugIn, nullptr);
    EXPECT_EQ(firstAnsweringInterface(plugIn, TestPlugInType()), nullptr);
}

TEST(CFPlugInInstances, CountsPerFactoryNeverGoBelowZero) {
    CFUUIDRef factory = uuid("7490BCAA-3E28-434D-B8EC-6FAE9F0DC3C8");
    // The same UUID in lower-case digits, parsed into a separate reference. The counts must go by
    // the UUID's bytes, so both references add to one count.
    CFUUIDRef sameBytes = uuid("7490bcaa-3e28-434d-b8ec-6fae9f0dc3c8");
    EXPECT_EQ(TarnCFPlugInGetInstanceCountForFactory(factory), 0);
    CFPlugInAddInstanceForFactory(factory);
    CFPlugInAddInstanceForFactory(sameBytes);
    EXPECT_EQ(TarnCFPlugInGetInstanceCountForFactory(factory), 2);
    CFPlugInRemoveInstanceForFactory(factory);
    CFPlugInRemoveInstanceForFactory(factory);
    // Two additions and three removals: the count goes 2, 1, 0 and stays at 0.
    CFPlugInRemoveInstanceForFactory(factory);
    EXPECT_EQ(TarnCFPlugInGetInstanceCountForFactory(factory), 0);
    CFPlugInAddInstanceForFactory(factory);
    // One addition gives 1 and not 0, so the surplus removal was not carried over as a debt.
    EXPECT_EQ(TarnCFPlugInGetInstanceCountForFactory(sameBytes), 1);
    // Takes the count back to 0, where the test found it.
    CFPlugInRemoveInstanceForFactory(factory);
    CFRelease(factory);
    CFRelease(sameBytes);
}
