/*
 * Checks the life of the single service object and what constructing it does to the process.
 * createtCMS and releaseCMS count references to one shared object, while gettCMS hands out the
 * same object without counting. Construction reads the application properties, which decide
 * whether standard output and error stay connected. The fixture provides a private system root and
 * home, and since the pointer and the count are static, it insists that both are clear before a
 * case and clears them afterwards.
 */
#include "tCMS.h"

#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <QDir>
#include <gtest/gtest.h>

#include "IApplicationProperties.h"
#include "StandardStreamsCapture.h"
#include "PropertiesFile.h"
#include "TarnTestRoot.h"
#include "TarnTrace.h"

namespace {

// Every case starts and ends without a service object.
class ServiceObject : public testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so an object left by another test is
    // reported instead of being reused unnoticed.
    void SetUp() override {
        ASSERT_EQ(tCMS::c_ptCMS, nullptr);
        ASSERT_EQ(tCMS::c_nRefCount, 0u);
        m_system.writeDefaultApplicationProperties();
    }
    // Also runs after a failed assertion in the body. The last counted release deletes the object
    // and clears the pointer, in which case the delete below acts on null and does nothing.
    void TearDown() override {
        while (tCMS::c_nRefCount > 0) VelmorTarn::releaseCMS();
        delete tCMS::c_ptCMS;  // one made by gettCMS alone
        tCMS::c_ptCMS = nullptr;
    }
    // Destroyed with the fixture, after TearDown, so the root still exists while the last object
    // is deleted.
    TarnTestRoot m_system;
};

// Reports its own deletion through a flag that must outlive it. Whoever deletes the sink is under
// test, so the test never does so itself.
struct Sink : StdoutSink {
    explicit Sink(bool* deletedFlag) : deleted(deletedFlag) {}
    ~Sink() override { *deleted = true; }
    bool* deleted;
};

const char* const kFailedToPopulate = "tCMS Constructor. Failed to populate application properties object.\n";
// A trace line printed once the service object stands.
const char* const kTraceAfterConstruction = "trace after construction";

// What a construction did to the standard streams and printed before it.
struct Construction {
    // The two flags describe descriptors 1 and 2 while the object exists. Despite its name,
    // console holds the value of the EnableConsoleDebugOutput property, not printed text.
    bool outputToNull;
    bool errorToNull;
    std::string printed;
    std::string console;
};

// The order matters: the capture starts before construction, so that a redirection by the
// constructor acts on the captured streams; the descriptors are examined and the trace is printed
// while the object lives; and restoring comes last, so output from the release is included.
Construction constructAndRelease() {
    Construction result{};
    StandardStreamsCapture capture;
    VelmorTarn::ItCMS* service = VelmorTarn::createtCMS();
    result.outputToNull = StandardStreamsCapture::isNullDevice(1);
    result.errorToNull = StandardStreamsCapture::isNullDevice(2);
    result.console = service->getApplicationProperties()->getValue("EnableConsoleDebugOutput");
    TarnTrace("%s\n", kTraceAfterConstruction);
    VelmorTarn::releaseCMS();
    result.printed = capture.restore();
    return result;
}

// Collects what the open descriptors point to, not their numbers, so several descriptors on one
// target count once. The directory stream used for the listing has a descriptor too and appears in
// the result. If the listing cannot be opened the set is empty.
std::set<std::string> openDescriptors() {
    std::set<std::string> result;
    DIR* dir = opendir("/proc/self/fd");
    if (dir == nullptr) return result;
    while (dirent* entry = readdir(dir)) {
        char target[256] = {};
        const std::string link = std::string("/proc/self/fd/") + entry->d_name;
        // readlink adds no terminating zero: the zeroed buffer and the size less one supply it.
        // The entries "." and ".." are not links, so they fail here and drop out.
        if (readlink(link.c_str(), target, sizeof target - 1) > 0) result.insert(target);
    }
    closedir(dir);
    return result;
}

}  // namespace

TEST_F(ServiceObject, TwoCreatesShareOneObjectAndTheLastReleaseDeletesIt) {
    VelmorTarn::ItCMS* first = VelmorTarn::createtCMS();
    VelmorTarn::ItCMS* second = VelmorTarn::createtCMS();
    EXPECT_EQ(first, second);
    EXPECT_EQ(tCMS::c_nRefCount, 2u);
    bool deleted = false;
    // The service takes over this sink: the final release must delete it and reset the global
    // pointer, while the first of the two releases must leave it alone.
    stdoutsink = new Sink(&deleted);

    VelmorTarn::releaseCMS();
    EXPECT_FALSE(deleted);
    EXPECT_EQ(tCMS::c_ptCMS, first);
    VelmorTarn::releaseCMS();
    EXPECT_TRUE(deleted);
    EXPECT_EQ(stdoutsink, nullptr);
    EXPECT_EQ(tCMS::c_ptCMS, nullptr);
    EXPECT_EQ(tCMS::c_nRefCount, 0u);

    VelmorTarn::releaseCMS();  // nothing out: nothing happens
    EXPECT_EQ(tCMS::c_nRefCount, 0u);
    EXPECT_EQ(tCMS::c_ptCMS, nullptr);
}

TEST_F(ServiceObject, StreamIdsCountFromZeroForEachNewObject) {
    VelmorTarn::createtCMS();
    // gettCMS returns the object just created and adds no reference, so the one release below is
    // enough to delete it.
    tCMS* service = tCMS::gettCMS();
    EXPECT_EQ(service->getStreamingDriverIsochID(), 0u);
    EXPECT_EQ(service->getStreamingDriverIsochID(), 1u);
    EXPECT_EQ(service->getStreamingDriverIsochID(), 2u);
    VelmorTarn::releaseCMS();

    // Numbering belongs to the object, not the process: after 0, 1 and 2 a new object starts at 0
    // again.
    VelmorTarn::createtCMS();
    EXPECT_EQ(tCMS::gettCMS()->getStreamingDriverIsochID(), 0u);
    VelmorTarn::releaseCMS();
}

TEST_F(ServiceObject, GettCMSMakesTheObjectWithoutCountingIt) {
    tCMS* service = tCMS::gettCMS();
    ASSERT_NE(service, nullptr);
    EXPECT_EQ(tCMS::c_nRefCount, 0u);
    // With a count of 0 a release does nothing, so it cannot delete an object that gettCMS made.
    VelmorTarn::releaseCMS();  // no reference out: the object stays
    EXPECT_EQ(tCMS::c_ptCMS, service);

    // createtCMS adopts the existing object and counts it for the first time, which makes the next
    // release its last.
    EXPECT_EQ(VelmorTarn::createtCMS(), service);
    EXPECT_EQ(tCMS::c_nRefCount, 1u);
    VelmorTarn::releaseCMS();
    EXPECT_EQ(tCMS::c_ptCMS, nullptr);
}

TEST_F(ServiceObject, EachNewObjectReadsThePropertiesAgain) {
    // The value 1 keeps the constructor from sending the test program's own output to the null
    // device.
    writeProperties(m_system, "<P><EnableConsoleDebugOutput>1</EnableConsoleDebugOutput><Mode>a</Mode></P>");
    VelmorTarn::ItCMS* service = VelmorTarn::createtCMS();
    EXPECT_EQ(service->getApplicationProperties()->getValue("Mode"), "a");
    writeProperties(m_system, "<P><EnableConsoleDebugOutput>1</EnableConsoleDebugOutput><Mode>b</Mode></P>");
    // The file now says b, but this call shares the first object and its table, so it still
    // answers a. The count is then 2, and both releases are needed before a new object reads b.
    EXPECT_EQ(VelmorTarn::createtCMS()->getApplicationProperties()->getValue("Mode"), "a");
    VelmorTarn::releaseCMS();
    VelmorTarn::releaseCMS();
    EXPECT_EQ(VelmorTarn::createtCMS()->getApplicationProperties()->getValue("Mode"), "b");
    VelmorTarn::releaseCMS();
}

TEST_F(ServiceObject, MakesTheLastConfigurationFolderInHome) {
    const QString folder = QString::fromStdString(m_system.home()) + "/Tarn";
    EXPECT_FALSE(QDir(folder).exists());
    VelmorTarn::createtCMS();
    EXPECT_TRUE(QDir(folder).exists());
    VelmorTarn::releaseCMS();
    VelmorTarn::createtCMS();  // already there: fine
    EXPECT_TRUE(QDir(folder).exists());
    VelmorTarn::releaseCMS();
}

// Without a usable HOME the pair has no folder: nothing is made at the root of the file system (where a process
// running as root could write), and saving and loading fail with their messages and the reason.
TEST_F(ServiceObject, WithoutHomeThePairHasNoFolderAndSavingAndLoadingFail) {
    const char* const kNoFolder = "tCMS: HOME is not set, so the last configuration has no folder\n";
    // Copied before HOME is changed, since it is needed both to restore the variable and to look
    // for the folder afterwards.
    const std::string home = m_system.home();
    // The machine may already have such a folder, so the test compares before and after instead of
    // demanding its absence.
    const bool rootFolderBefore = QDir(QStringLiteral("/Tarn")).exists();
    // The cast gives both list entries the same type, which the braced list needs.
    for (const char* value : {static_cast<const char*>(nullptr), ""}) {
        const std::string what = value == nullptr ? "HOME unset" : "HOME empty";
        if (value == nullptr) {
            unsetenv("HOME");
        } else {
            setenv("HOME", value, 1);
        }
        StandardStreamsCapture capture;
        VelmorTarn::ItCMS* service = VelmorTarn::createtCMS();
        service->saveLastConfiguration();
        service->loadLastConfiguration();
        VelmorTarn::releaseCMS();
        setenv("HOME", home.c_str(), 1);
        // The reason appears twice, once ahead of the failed save and once ahead of the failed
        // load, and construction itself adds no message.
        EXPECT_EQ(capture.restore(), std::string(kNoFolder) +
                                         "tCMS::saveLastConfiguration(): failed to save configuration\n" +
                                         kNoFolder +
                                         "tCMS::loadLastConfiguration(): failed to load last configuration\n")
            << what;
        EXPECT_EQ(QDir(QStringLiteral("/Tarn")).exists(), rootFolderBefore) << what;
        EXPECT_FALSE(QDir(QString::fromStdString(home + "/Tarn")).exists()) << what;
    }
}

TEST_F(ServiceObject, MetadataCreatorIdIsFixed) {
    EXPECT_EQ(tCMS::c_metadataCreatorID, QUuid::fromString(QString("{6e634d65-49c2-44a0-8538-846f873d7894}")));
}

TEST_F(ServiceObject, ConsoleStaysOnlyWhenTheValueIsExactlyOne) {
    struct Case {
        const char* what;
        std::string file;  // empty: no file at all
        bool keepsConsole;
    };
    const auto props = [](const std::string& value) {
        return "<P><EnableConsoleDebugOutput>" + value + "</EnableConsoleDebugOutput></P>";
    };
    // " 1" and "true" show that the value is neither trimmed nor interpreted: anything but the
    // single character 1 sends both streams to the null device.
    const Case cases[] = {
        {"\"1\"", props("1"), true},
        {"\" 1\"", props(" 1"), false},
        {"\"true\"", props("true"), false},
        {"\"0\"", props("0"), false},
        {"no such key", "<P><Other>1</Other></P>", false},
        {"empty file", "", false},
    };
    for (const Case& c : cases) {
        writeProperties(m_system, c.file);
        const Construction made = constructAndRelease();
        EXPECT_EQ(made.outputToNull, !c.keepsConsole) << c.what;
        EXPECT_EQ(made.errorToNull, !c.keepsConsole) << c.what;
        EXPECT_EQ(made.printed.find("Failed to populate"), std::string::npos) << c.what;
        // Trace lines follow the redirection: they reach the console only when it was kept.
        EXPECT_EQ(made.printed.find(kTraceAfterConstruction) != std::string::npos, c.keepsConsole) << c.what;
    }
}

TEST_F(ServiceObject, UnreadablePropertiesStillGiveAnObjectWithAnEmptyTableAndTheMessage) {
    struct Case {
        const char* what;
        std::function<void()> prepare;
        bool message;
    };
    // A missing file is an accepted state and stays silent, whereas a missing folder or unreadable
    // contents produce the message. The table ends up empty in all four cases.
    const Case cases[] = {
        {"malformed file", [&] { writeProperties(m_system, "<P><EnableConsoleDebugOutput>1</P>"); }, true},
        {"not UTF-8", [&] { writeProperties(m_system, "<P><EnableConsoleDebugOutput>\xff</P>"); }, true},
        {"missing folder",
         [&] { QDir(QString::fromStdString(m_system.root() + "/Library")).removeRecursively(); }, true},
        {"missing file",
         [&] {
             QFile::remove(QString::fromStdString(m_system.hostPath(kPropertiesFile)));
         },
         false},
    };
    for (const Case& c : cases) {
        // Puts the file back before each case, since the previous one may have spoiled it or
        // removed its whole folder.
        m_system.writeDefaultApplicationProperties();
        c.prepare();
        const Construction made = constructAndRelease();
        EXPECT_TRUE(made.outputToNull) << c.what;
        EXPECT_TRUE(made.errorToNull) << c.what;
        // The malformed file does contain a 1 for this key, so an empty answer shows that nothing
        // read before the error is kept.
        EXPECT_EQ(made.console, "") << c.what;
        EXPECT_EQ(made.printed.find(kFailedToPopulate) != std::string::npos, c.message)
            << c.what << ": " << made.printed;
    }
}

TEST_F(ServiceObject, RemoteAccessOpensNoListener) {
    // Console output is kept on so that descriptors 1 and 2 do not change target between the two
    // listings.
    writeProperties(m_system, 
        "<P><EnableConsoleDebugOutput>1</EnableConsoleDebugOutput><IAPEnabled>1</IAPEnabled></P>");
    const std::set<std::string> before = openDescriptors();
    VelmorTarn::createtCMS();
    const std::set<std::string> during = openDescriptors();
    VelmorTarn::releaseCMS();
    for (const std::string& target : during) {
        // A target that was there before is accepted, and a new one as long as it is not a socket;
        // Linux shows sockets as "socket:" followed by a number.
        EXPECT_TRUE(before.count(target) == 1 || target.rfind("socket:", 0) != 0) << target;
    }
    EXPECT_LE(during.size(), before.size() + 1);  // at most the listing's own descriptor
}
