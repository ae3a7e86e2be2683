// The person's last configuration (mainsave.tnc and backupsave.tnc in "~/Tarn") across the menu application's runs,
// judged from the two files and from what the devices send. A run that never held the network the person left (its
// restore failed because another bus client held most of the room, or it was quit before the restore was due) keeps
// the pair as it was, so that the next run, the room back, restores it.
#include <algorithm>
#include <filesystem>
#include <vector>
#include <string>

#include <QCoreApplication>

#include "CouplaProperties.h"
#include "FileText.h"
#include "MenusOnStudioFixture.h"

namespace tarn_test {
namespace {

constexpr UInt64 kKsv = 0x4C7E15F0000F0001ull;
constexpr UInt64 kRj6 = 0x4C7E1500000E0F01ull;
// IEEE 1394: 4915 bandwidth units after a reset; another client taking 4600 of them leaves no room for the streams.
constexpr UInt32 kOtherClientsUnits = 4600;

class LastConfigurationOnStudio : public MenusOnStudioFixture {
protected:
    LastConfigurationOnStudio() {
        startNetwork(fwsim::SimNetwork::fromScenarioText(R"({ "controllers": [ {
            "computer": { "guid": "0x000A2700000F0000", "speed": 400 },
            "nodes": [ { "model": "ksv", "guid": "0x4C7E15F0000F0001", "speed": 400 },
                       { "model": "hb7", "guid": "0x4C7E1500000E0F01", "speed": 400,
                         "params": { "profile": "rj6" } } ] } ] })"));
    }
    ~LastConfigurationOnStudio() override {
        endApplication();
        CouplaProperties::c_bPersistenceEnabled = false;
    }

    // A run of the application with its last configuration kept: its start, the menus and, unless quit before it
    // is due, the start-up restore (made due at once).
    void startRun(bool restore) {
        startApplication();
        CouplaProperties::c_bPersistenceEnabled = true;
        buildMainMenu();
        if (!restore) return;
        m_mainMenu->restoreTimer()->setInterval(0);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    // Quit: the application takes itself down.
    void quit() {
        closeShownWarnings();
        endApplication();
    }
    // Another bus client takes most of the room, until it goes (a bus reset gives every resource back).
    void otherClientTakesTheRoom() { net().irm().takeBandwidth(kOtherClientsUnits); }
    void otherClientGoes() {
        net().resetBus();
        pump();
    }
    bool sends(UInt64 guid) {
        for (fwsim::Node* node : net().bus().nodes())
            if (node->guid() == guid && node->model() != nullptr) return !node->model()->transmitting().empty();
        return false;
    }
    std::string mainSave() const { return fileText(home() + "/Tarn/mainsave.tnc"); }
    std::string backupSave() const { return fileText(home() + "/Tarn/backupsave.tnc"); }

    // The person's earlier run: the KSV and the RJ6 joined to the computer, then Quit. Empty, else why not.
    std::string earlierRunJoinsBothAndQuits() {
        startRun(false);
        choose(kKsv, true);
        choose(kRj6, true);
        if (!shownWarnings().empty()) return "a join failed: " + shownWarnings().front();
        quit();
        if (mainSave().find("<TarnConfiguration") == std::string::npos) return "no last configuration was kept";
        return {};
    }
};

TEST_F(LastConfigurationOnStudio, ARunWhoseRestoreFoundNoRoomKeepsItForTheNextRun) {
    ASSERT_EQ(earlierRunJoinsBothAndQuits(), "");
    const std::string kept = mainSave();
    ASSERT_EQ(backupSave(), kept);

    otherClientTakesTheRoom();
    startRun(true);
    ASSERT_EQ(shownWarnings().size(), 1u) << "the restore did not fail";
    EXPECT_TRUE(shownWarnings().front().starts_with("Restoring last known state failed")) << shownWarnings().front();
    quit();
    EXPECT_EQ(mainSave(), kept);
    EXPECT_EQ(backupSave(), kept);

    otherClientGoes();
    startRun(true);
    EXPECT_EQ(shownWarnings(), std::vector<std::string>{});
    EXPECT_TRUE(sends(kKsv));
    EXPECT_TRUE(sends(kRj6));
}

TEST_F(LastConfigurationOnStudio, ARunQuitBeforeItsRestoreIsDueKeepsIt) {
    ASSERT_EQ(earlierRunJoinsBothAndQuits(), "");
    const std::string kept = mainSave();

    startRun(false);
    quit();
    EXPECT_EQ(mainSave(), kept);
    EXPECT_EQ(backupSave(), kept);

    startRun(true);
    EXPECT_EQ(shownWarnings(), std::vector<std::string>{});
    EXPECT_TRUE(sends(kKsv));
    EXPECT_TRUE(sends(kRj6));
}

// A run that held the network the person left and ends with nothing connected drops it: the person disconnected it.
TEST_F(LastConfigurationOnStudio, ARunThatRestoredItAndEndsWithNothingConnectedDropsIt) {
    ASSERT_EQ(earlierRunJoinsBothAndQuits(), "");

    startRun(true);
    ASSERT_TRUE(sends(kRj6));
    connectionMenu().disconnectAll();
    quit();
    EXPECT_FALSE(std::filesystem::exists(home() + "/Tarn/mainsave.tnc"));
    EXPECT_FALSE(std::filesystem::exists(home() + "/Tarn/backupsave.tnc"));
}

}  // namespace
}  // namespace tarn_test

namespace tarn_test {
namespace {

constexpr UInt64 kJoined = 0x4C7E150000000001ull;
constexpr UInt64 kOther = 0x4C7E150000000002ull;

// The start reads once what each device says of its output (what other programs left sending), before it
// disconnects the network, and the restore of the last configuration goes on from that reading: no device is asked
// again, as the devices' transporters tell it.
class StartUpReadingOnStudio : public MenusOnStudioFixture {
protected:
    StartUpReadingOnStudio() {
        startNetwork(fwsim::SimNetwork::withComputerAnd(fwsim::TestNode{.guid = kJoined},
                                                        fwsim::TestNode{.guid = kOther}));
    }
    ~StartUpReadingOnStudio() override {
        endApplication();
        CouplaProperties::c_bPersistenceEnabled = false;
    }
    // How often the device's transporter was asked whether its output runs.
    std::size_t askedWhetherItSends(UInt64 guid) {
        const std::vector<std::string> asked = script(guid).log({"IsRunning"});
        return static_cast<std::size_t>(std::count(asked.begin(), asked.end(), "IsRunning(out)"));
    }
};

TEST_F(StartUpReadingOnStudio, TheRestoreAsksNoDeviceAgainWhetherItSends) {
    startApplication();
    CouplaProperties::c_bPersistenceEnabled = true;
    buildMainMenu();
    choose(kJoined, true);
    endApplication();

    startApplication();
    CouplaProperties::c_bPersistenceEnabled = true;
    const std::size_t atStart = askedWhetherItSends(kOther);
    ASSERT_GT(atStart, 0u) << "the start did not read the device";
    buildMainMenu();
    m_mainMenu->restoreTimer()->setInterval(0);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();

    ASSERT_TRUE(device(kJoined)->isConnected()) << "the last configuration was not restored";
    EXPECT_EQ(askedWhetherItSends(kOther), atStart);
}

}  // namespace
}  // namespace tarn_test
