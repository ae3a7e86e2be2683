// The person's last configuration (mainsave.tnc and backupsave.tnc in "~/Tarn") across the menu application's runs,
// judged from the two files and from what the devices send. Only the person's own disconnection drops the pair at
// Quit: a run whose network a failure left with nothing connected (its restore failed because another bus client
// held most of the room, a load failed and its put-back found no room) or that was quit before the restore was due
// keeps the pair as it was, so that the next run, the room back, restores it.
#include <algorithm>
#include <filesystem>
#include <vector>
#include <string>

#include <QCoreApplication>

#include "CouplaProperties.h"
#include "FileText.h"
#include "MenusOnStudioFixture.h"
#include "fwsim/bus/Faults.h"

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
    // ... at the moment the load has stopped the RJ6's streams, as it disconnects the network: a rule that never
    // fires a fault, asked at every transaction to the RJ6, watches for it.
    void otherClientTakesTheRoomOnceTheRj6Stops() {
        net().faults().add(fwsim::FaultRule::busy().onNode(kRj6).onlyWhile([this, taken = false]() mutable {
            if (!taken && !sends(kRj6)) {
                otherClientTakesTheRoom();
                taken = true;
            }
            return false;
        }));
    }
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

// The restored network, File > Load configuration of a copy of it, and another bus client takes the room as the load
// disconnects the network: the load fails, and so does its put-back ("... now holds no connections."). The person
// disconnected nothing: Quit keeps the pair, and the next run, the room back, restores it.
TEST_F(LastConfigurationOnStudio, AFailedLoadThenQuitKeepsItForTheNextRun) {
    ASSERT_EQ(earlierRunJoinsBothAndQuits(), "");
    const std::string kept = mainSave();

    startRun(true);
    ASSERT_TRUE(sends(kKsv));
    ASSERT_TRUE(sends(kRj6));
    const std::string copy = home() + "/Tarn/copy.tnc";
    ASSERT_TRUE(m_container->saveConfiguration(QString::fromStdString(copy)));
    otherClientTakesTheRoomOnceTheRj6Stops();
    EXPECT_FALSE(m_mainMenu->doLoad(QString::fromStdString(copy), false));
    ASSERT_EQ(shownWarnings().size(), 1u) << "the load did not fail";
    EXPECT_TRUE(shownWarnings().front().ends_with("The network was disconnected for the load and now holds no "
                                                  "connections."))
        << shownWarnings().front();
    ASSERT_FALSE(sends(kKsv));
    ASSERT_FALSE(sends(kRj6));
    quit();
    EXPECT_EQ(mainSave(), kept);
    EXPECT_EQ(backupSave(), kept);

    otherClientGoes();
    startRun(true);
    EXPECT_EQ(shownWarnings(), std::vector<std::string>{});
    EXPECT_TRUE(sends(kKsv));
    EXPECT_TRUE(sends(kRj6));
}

// A run that ends with nothing connected because the person disconnected it drops the pair, whether by Devices >
// Disconnect all or by each device's own Disconnect: the next start restores nothing.
TEST_F(LastConfigurationOnStudio, TheRunWhosePersonDisconnectedEverythingDropsIt) {
    for (const bool eachDevice : {false, true}) {
        SCOPED_TRACE(eachDevice ? "each device's Disconnect" : "Disconnect all");
        ASSERT_EQ(earlierRunJoinsBothAndQuits(), "");
        startRun(true);
        ASSERT_TRUE(sends(kRj6));
        if (eachDevice) {
            choose(kKsv, false);
            choose(kRj6, false);
        } else {
            connectionMenu().disconnectAll();
        }
        quit();
        EXPECT_FALSE(std::filesystem::exists(home() + "/Tarn/mainsave.tnc"));
        EXPECT_FALSE(std::filesystem::exists(home() + "/Tarn/backupsave.tnc"));

        startRun(true);
        EXPECT_FALSE(sends(kKsv));
        EXPECT_FALSE(sends(kRj6));
        quit();
    }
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
