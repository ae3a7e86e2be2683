// The last-configuration pair, "mainsave.tnc" and "backupsave.tnc" in HOME + "/Tarn", on the simulated studio:
// what saving writes, which file loading applies, and that a failed save or a damaged file never costs the
// user the previous good configuration or the network as it is.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include <QString>

#include "Reader.h"
#include "ServiceNetworkFixture.h"

using namespace fwsim;

namespace tarn_test {
namespace {

const char kMain[] = "mainsave.tnc";
const char kBackup[] = "backupsave.tnc";
// The save tests look for this text anywhere in the captured output, so other lines may be printed
// around it.
const char kSaveFailed[] = "tCMS::saveLastConfiguration(): failed to save configuration\n";
// The discard test compares the whole output with this text, so the closing newline counts and
// nothing else may be printed there.
const char kLoadFailed[] = "tCMS::loadLastConfiguration(): failed to load last configuration\n";

// Leaves two states that can be told apart: both files hold the studio, while the live network
// holds only the clock link. A test can then compare connections() with m_studio or m_clockOnly to
// see whether a file was applied or the network was left alone.
class LastConfiguration : public ServiceNetworkFixture {
protected:
    // The studio, saved as the pair; the network then carries only B following A's clock.
    void SetUp() override {
        start(SimNetwork::withComputerAnd(TestNode{.guid = kGuidA}, TestNode{.guid = kGuidB}));
        connectStudio();
        m_studio = connections();
        // Has to run before disconnectAll(), since the pair must describe the full studio.
        service().saveLastConfiguration();
        m_studioText = lastConfigurationFile(kMain);
        service().disconnectAll();
        plug(device(kGuidA), kOut, kPlugTypeWordClock)
            ->connect(plug(device(kGuidB), kIn, kPlugTypeWordClock), false);
        m_clockOnly = connections();
        // Taken as text and not through a save, which would overwrite the studio in both files.
        m_clockOnlyText = configuration();
    }

    std::string path(const char* name) const { return home() + "/Tarn/" + name; }
    // The file has to go first, because create_directory() fails where a regular file already has
    // the name. The folder then keeps the name occupied, so it can neither be read as a
    // configuration nor be replaced by one.
    void replaceWithFolder(const char* name) const {
        std::filesystem::remove(path(name));
        std::filesystem::create_directory(path(name));
    }
    // What the call printed.
    template <class Call>
    static std::string printedBy(Call call) {
        // Only one stdout capture can be open at a time, so these calls must not be nested, and
        // the call has to return normally for the capture to be ended.
        testing::internal::CaptureStdout();
        call();
        return testing::internal::GetCapturedStdout();
    }

    std::set<Connection> m_studio;
    std::string m_studioText;
    std::set<Connection> m_clockOnly;
    std::string m_clockOnlyText;
};

TEST_F(LastConfiguration, SavingWritesTheSameConfigurationToBothFilesInTheUsersFolder) {
    // m_studioText was read from the main file, so this compares the two files with each other.
    EXPECT_EQ(lastConfigurationFile(kBackup), m_studioText);
    Reader reader;
    EXPECT_TRUE(reader.read(QString::fromStdString(m_studioText)));
    EXPECT_NE(m_studioText.find("GUID=\"4c7e150000000001\""), std::string::npos);
    EXPECT_NE(m_studioText.find("<Patch "), std::string::npos);
}

TEST_F(LastConfiguration, LoadingAppliesTheMainFile) {
    // With different contents in the two files, the connections show which one was applied: the
    // backup would leave just the clock link.
    writeLastConfigurationFile(kBackup, m_clockOnlyText);

    service().loadLastConfiguration();

    EXPECT_EQ(connections(), m_studio);
    EXPECT_EQ(busManager().getClockMaster(), device(kGuidA));
}

// The values index the names in nameOf(), so the order must match there. A new value also needs a
// case in the switch and an entry in the instantiation.
enum class MainFile { Missing, Empty, NotXML, CutOff, AFolder };

class LastConfigurationFallback : public LastConfiguration, public testing::WithParamInterface<MainFile> {};

TEST_P(LastConfigurationFallback, AppliesTheBackupWhenTheMainFileIsUnusable) {
    switch (GetParam()) {
    case MainFile::Missing: std::filesystem::remove(path(kMain)); break;
    case MainFile::Empty: writeLastConfigurationFile(kMain, ""); break;
    case MainFile::NotXML: writeLastConfigurationFile(kMain, "\x01\x02 not a configuration"); break;
    // Keeps the first third, so 3000 characters become 1000: the text begins like a good file but
    // lacks its end.
    case MainFile::CutOff: writeLastConfigurationFile(kMain, m_studioText.substr(0, m_studioText.size() / 3)); break;
    case MainFile::AFolder: replaceWithFolder(kMain); break;
    }

    service().loadLastConfiguration();

    EXPECT_EQ(connections(), m_studio);
}

std::string nameOf(const testing::TestParamInfo<MainFile>& info) {
    const char* const names[] = {"Missing", "Empty", "NotXML", "CutOff", "AFolder"};
    return names[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(MainFiles, LastConfigurationFallback,
                         testing::Values(MainFile::Missing, MainFile::Empty, MainFile::NotXML, MainFile::CutOff,
                                         MainFile::AFolder),
                         nameOf);

TEST_F(LastConfiguration, WhenNeitherFileIsUsableNothingIsAppliedOrDisconnected) {
    writeLastConfigurationFile(kMain, "");
    writeLastConfigurationFile(kBackup, "<TarnConfiguration");
    // Drops what SetUp() logged, so that a Stop found below can only come from the load.
    script(kGuidA).clearLog();

    EXPECT_NE(printedBy([&] { service().loadLastConfiguration(); }).find(kLoadFailed), std::string::npos);

    EXPECT_EQ(connections(), m_clockOnly);
    // Equal connections alone would not rule out a network that was stopped and then connected
    // again.
    EXPECT_TRUE(script(kGuidA).log({"Stop"}).empty());
}

TEST_F(LastConfiguration, ANetworkThatCannotBeWrittenLeavesThePairAndTheNetworkAsTheyWere) {
    script(kGuidA).fail("GetSFC", kIOReturnTimeout);

    const std::string printed = printedBy([&] { service().saveLastConfiguration(); });

    EXPECT_NE(printed.find(kSaveFailed), std::string::npos);
    // The live network differs from the studio, so a write to either file would show as changed
    // text.
    EXPECT_EQ(lastConfigurationFile(kMain), m_studioText);
    EXPECT_EQ(lastConfigurationFile(kBackup), m_studioText);
    EXPECT_EQ(connections(), m_clockOnly);
}

TEST_F(LastConfiguration, AMainFileThatCannotBeReplacedLeavesTheBackupAsItWas) {
    replaceWithFolder(kMain);

    EXPECT_NE(printedBy([&] { service().saveLastConfiguration(); }).find(kSaveFailed), std::string::npos);
    EXPECT_EQ(lastConfigurationFile(kBackup), m_studioText);

    // The main name is still a folder, so this load has to fall back to the backup, which holds
    // the studio.
    service().loadLastConfiguration();
    EXPECT_EQ(connections(), m_studio);
}

TEST_F(LastConfiguration, ABackupThatCannotBeReplacedLeavesTheNewMainFileAndTheOldBackup) {
    replaceWithFolder(kBackup);

    EXPECT_NE(printedBy([&] { service().saveLastConfiguration(); }).find(kSaveFailed), std::string::npos);

    // The main file is replaced before the backup is tried, so it already describes the clock-only
    // network. Had it kept the studio, the load below would bring m_studio back.
    Reader reader;
    EXPECT_TRUE(reader.read(QString::fromStdString(lastConfigurationFile(kMain))));
    service().loadLastConfiguration();
    EXPECT_EQ(connections(), m_clockOnly);
}

TEST_F(LastConfiguration, SavingRemovesTemporariesAnInterruptedSaveOfThePairLeftBehind) {
    // Both names are a file of the pair followed by a dot and six letters or digits. The kept
    // names break that pattern with three or seven characters or another base name, except the
    // last, which differs only in its age.
    const std::vector<const char*> stale = {"mainsave.tnc.a1B2c3", "backupsave.tnc.XyZ123"};
    // Not temporaries of the pair, or one that another process is writing now.
    const std::vector<const char*> kept = {"mainsave.tnc.bak", "backupsave.tnc.1234567", "notes.tnc.abcdef",
                                           "mainsave.tnc.NoWw01"};
    const auto anHourAgo = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    for (const char* name : stale) std::ofstream(path(name)) << "<TarnConfiguration";
    for (const char* name : kept) std::ofstream(path(name)) << "the user's";
    // Set after the writing, which would itself renew the time.
    for (const char* name : stale) std::filesystem::last_write_time(path(name), anHourAgo);
    for (const char* name : kept) {
        // The other kept files are aged too, so that only their names can spare them.
        if (std::string(name) != "mainsave.tnc.NoWw01") std::filesystem::last_write_time(path(name), anHourAgo);
    }

    service().saveLastConfiguration();

    for (const char* name : stale) EXPECT_FALSE(std::filesystem::exists(path(name))) << name;
    for (const char* name : kept) EXPECT_TRUE(std::filesystem::exists(path(name))) << name;
    // Shows that the save itself went through, and not just the removal.
    EXPECT_NE(lastConfigurationFile(kMain), m_studioText);
    EXPECT_EQ(lastConfigurationFile(kBackup), lastConfigurationFile(kMain));
}

TEST_F(LastConfiguration, DiscardingRemovesBothFiles) {
    service().discardLastConfiguration();

    EXPECT_EQ(lastConfigurationFile(kMain), "(missing)");
    EXPECT_EQ(lastConfigurationFile(kBackup), "(missing)");
    EXPECT_EQ(printedBy([&] { service().loadLastConfiguration(); }), kLoadFailed);
}

}  // namespace
}  // namespace tarn_test
