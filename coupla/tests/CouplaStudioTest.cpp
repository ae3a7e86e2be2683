// The menu application run whole on a simulated studio, through the enabler's own service: it starts, takes the
// network to its starting state and quits cleanly; without a FireWire network it shows its start-up warning, and a
// network that goes while it runs is told as such.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

#include <gtest/gtest.h>

#include "Answerer.h"
#include "BidiIsolation.h"
#include "CouplaMain.h"
#include "FileText.h"
#include "MenusOnStudioFixture.h"
#include "NetworkHeldElsewhere.h"
#include "Preferences.h"
#include "fwsim/kernel/StreamDeviceRecords.h"

namespace tarn_test {
namespace {

constexpr UInt64 kGuidA = 0x4C7E150000000001ull;
constexpr UInt64 kGuidB = 0x4C7E150000000002ull;

class CouplaOnStudio : public SimulatedStudioFixture {
protected:
    CouplaOnStudio() {
        platform::answerer::reset();
        std::filesystem::create_directories(home() + "/Tarn");
        std::ofstream(home() + "/Tarn/cmsave.tnc") << "<stale/>";
    }
    ~CouplaOnStudio() override { platform::answerer::reset(); }
    std::string handOffText() const {
        std::ifstream in(home() + "/Tarn/cmsave.tnc", std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

TEST_F(CouplaOnStudio, StartsEveryDeviceAsAWordClockSlaveAndQuitsCleanly) {
    startNetwork(fwsim::SimNetwork::withComputerAnd(fwsim::TestNode{.guid = kGuidA}, fwsim::TestNode{.guid = kGuidB}));
    // What the devices were told, read while the application runs: its end takes the devices down.
    std::vector<std::vector<std::string>> told;
    QTimer::singleShot(0, [&] {
        for (UInt64 guid : {kGuidA, kGuidB}) told.push_back(script(guid).log({"SetHALProperty"}));
        QCoreApplication::quit();
    });

    EXPECT_EQ(couplaMain(*qApp), 0);

    EXPECT_TRUE(platform::answerer::asked().empty());
    const std::vector<std::string> slave = {"SetHALProperty(WordClockMaster=Off)"};
    EXPECT_EQ(told, (std::vector<std::vector<std::string>>{slave, slave}));
    EXPECT_EQ(handOffText(), "");
}

// Two devices that read alike, the first connected through the Devices menu as a person connects it, then Quit:
// the application keeps the last configuration without the unconnected device, whose entry goes on naming the
// other apart while the network is taken down, and ends cleanly.
TEST_F(CouplaOnStudio, QuitsCleanlyWithOneOfTwoDevicesThatReadAlikeConnected) {
    writeApplicationProperties({{"EnableConsoleDebugOutput", "1"}, {"PersistenceEnabled", "1"}});
    startNetwork(fwsim::SimNetwork::withComputerAnd(fwsim::TestNode{.guid = kGuidA}, fwsim::TestNode{.guid = kGuidB}));
    std::vector<std::string> entries;
    QTimer::singleShot(0, [&] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            auto* bar = qobject_cast<QMenuBar*>(window);
            if (bar == nullptr) continue;
            for (QAction* menu : bar->actions()) {
                if (menu->menu() == nullptr || menu->text() != "&Devices") continue;
                for (QAction* device : menu->menu()->actions())
                    if (device->menu() != nullptr)
                        entries.push_back(platform::WithoutIsolation(device->text().toStdString()));
                QMenu* first = menu->menu()->actions().front()->menu();
                emit first->aboutToShow();
                first->actions().front()->trigger();  // Connect to Mac
            }
        }
        QCoreApplication::quit();
    });

    EXPECT_EQ(couplaMain(*qApp), 0);

    EXPECT_EQ(entries, (std::vector<std::string>{"Tarn Test Node (GUID 4c7e150000000001)",
                                                 "Tarn Test Node (GUID 4c7e150000000002)"}));
    EXPECT_TRUE(platform::answerer::asked().empty());
    EXPECT_EQ(handOffText(), "");
}

// No FireWire network answers (its daemon went or fell silent, which leaves no FireWire controller): the start-up
// warning says so rather than blaming a device, and the journal of what the person was told holds it once.
TEST_F(CouplaOnStudio, WithoutAFireWireNetworkTheStartUpWarningSaysItHasNotAnsweredOnce) {
    const std::string journal = home() + "/alerts.log";
    setenv("TARN_ALERT_JOURNAL", journal.c_str(), 1);
    const int status = couplaMain(*qApp);
    unsetenv("TARN_ALERT_JOURNAL");

    EXPECT_EQ(status, 0);
    ASSERT_EQ(platform::answerer::asked().size(), 1u);
    EXPECT_EQ(platform::answerer::asked().front().caption, "Device Configuration Warning");
    EXPECT_EQ(platform::answerer::asked().front().text, "The simulated FireWire network has not answered.");
    const std::string told = fileText(journal);
    EXPECT_EQ(std::count(told.begin(), told.end(), '\n'), 1) << told;
    EXPECT_NE(told.find("Device Configuration Warning: The simulated FireWire network has not answered."),
              std::string::npos)
        << told;
}

// Another program holds the network (the computer's stream device is open there): the start-up warning says so
// rather than blaming a device, and the application ends after it without having told any device anything.
TEST_F(CouplaOnStudio, ANetworkAnotherProgramHoldsIsWhatTheStartUpWarningSays) {
    startNetwork(fwsim::SimNetwork::withComputerAnd(fwsim::TestNode{.guid = kGuidA}, fwsim::TestNode{.guid = kGuidB}));
    const NetworkHeldElsewhere other(m_plugInManager);
    ASSERT_TRUE(other.holds());

    EXPECT_EQ(couplaMain(*qApp), 0);

    ASSERT_EQ(platform::answerer::asked().size(), 1u);
    EXPECT_EQ(platform::answerer::asked().front().caption, "Device Configuration Warning");
    EXPECT_EQ(platform::answerer::asked().front().text,
              "Another program holds the FireWire network: the computer's audio and MIDI streams are open in it. "
              "Quit that program, then start TarnCoupla again.");
    for (UInt64 guid : {kGuidA, kGuidB}) EXPECT_EQ(script(guid).log({"SetHALProperty"}), std::vector<std::string>{});
}

// The computer's stream device refusing the start: another program holds the network only where the device would
// not open for another client's having it open; where it failed otherwise the warning gives the enabler's text for
// its code and what failed, with the status it answered. Either way no device's transporter is even made.
TEST_F(CouplaOnStudio, TheStartUpWarningSaysWhatOfTheStreamDeviceRefusedTheStart) {
    startNetwork(fwsim::SimNetwork::withComputerAnd(fwsim::TestNode{.guid = kGuidA}, fwsim::TestNode{.guid = kGuidB}));
    const struct {
        UInt32 selector;
        IOReturn status;
        const char* said;
    } kCases[] = {
        {fwsim::streamdevice::kOpen, kIOReturnExclusiveAccess,
         "Another program holds the FireWire network: the computer's audio and MIDI streams are open in it. Quit "
         "that program, then start TarnCoupla again."},
        {fwsim::streamdevice::kOpen, kIOReturnNotReady,
         "Error whilst communicating with streaming driver.\n Restart the computer.\n The computer's stream device "
         "could not be used: open answered 0xE00002D8."},
        {fwsim::streamdevice::kGetMacGuid, kIOReturnError,
         "Error whilst communicating with streaming driver.\n Restart the computer.\n The computer's stream device "
         "could not be used: getMacGuid answered 0xE00002BC."},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.said);
        platform::answerer::reset();
        net().streamDevice().failSelector(c.selector, c.status);

        EXPECT_EQ(couplaMain(*qApp), 0);

        ASSERT_EQ(platform::answerer::asked().size(), 1u);
        EXPECT_EQ(platform::answerer::asked().front().caption, "Device Configuration Warning");
        EXPECT_EQ(platform::answerer::asked().front().text, c.said);
        EXPECT_TRUE(TestTransporters::calls().empty()) << "a device's transporter was made";
    }
}

// The network goes while the application runs: a device's Connect then fails, and the warning says that the
// network has not answered, not that the device cannot be reached.
class CouplaAfterTheNetworkWent : public MenusOnStudioFixture {};

TEST_F(CouplaAfterTheNetworkWent, ADevicesConnectSaysTheNetworkHasNotAnswered) {
    startStudio(fwsim::SimNetwork::withComputerAnd(fwsim::TestNode{.guid = kGuidA}, fwsim::TestNode{.guid = kGuidB}));
    attachDevicesMenu();
    closeNetwork();

    choose(kGuidA, true);

    EXPECT_FALSE(device(kGuidA)->isConnected());
    EXPECT_EQ(shownWarnings(),
              std::vector<std::string>{"Errors connecting device Tarn Test Node (GUID 4c7e150000000001): "
                                       "The simulated FireWire network has not answered."});
}

// File > Save configuration after the network went. The configuration that was connected, read while the network
// was there, is written as it was; where none was read before the network went, the warning says that the network
// has not answered rather than leaving the person with the path alone.
class SavingAfterTheNetworkWent : public MenusOnStudioFixture {
protected:
    SavingAfterTheNetworkWent() {
        platform::answerer::reset();
        // A KSV and a QD4, whose configuration cannot be read from the devices once the network is gone.
        startStudio(fwsim::SimNetwork::fromScenarioText(
            R"({ "name": "Two devices", "controllers": [ { "computer": { "guid": "0x000A270000130000", "speed": 400 },
                 "nodes": [ { "model": "ksv", "guid": "0x4C7E15F000130001", "speed": 400 },
                            { "model": "hb7", "guid": "0x4C7E1500000D1301", "speed": 400,
                              "params": { "profile": "qd4" } } ] } ] })"));
        buildMainMenu();
    }
    ~SavingAfterTheNetworkWent() override { platform::answerer::reset(); }
    // File > Save configuration..., the file dialog answered with the path.
    void saveAs(const std::string& path) {
        platform::answerer::queue(platform::Answer::file(path));
        m_mainMenu->fileMenu()->actions().at(1)->trigger();
    }
};

TEST_F(SavingAfterTheNetworkWent, WritesTheConfigurationThatWasConnected) {
    for (UInt64 guid : {0x4C7E15F000130001ull, 0x4C7E1500000D1301ull}) choose(guid, true);
    ASSERT_EQ(shownWarnings(), std::vector<std::string>{});
    const std::string whileThere = home() + "/Tarn/connected.tnc";
    saveAs(whileThere);
    ASSERT_NE(fileText(whileThere).find("model=\"QD4\""), std::string::npos);
    closeNetwork();
    pump();

    const std::string afterwards = home() + "/Tarn/after.tnc";
    saveAs(afterwards);

    EXPECT_EQ(shownWarnings(), std::vector<std::string>{});
    EXPECT_TRUE(fileText(afterwards) == fileText(whileThere))
        << "the file saved after the network went is not the configuration connected: " << fileText(afterwards).size()
        << " characters against " << fileText(whileThere).size();
}

// Whatever the application last did to the network, the hand-off file holds the network as it is, and a save after
// the network went writes the network as it was then: each order of rate changes in the Preferences, joins,
// disconnections and loads, a load that fails among them (the service disconnects everything first, then the
// devices refuse the file's rate), then the hand-off file is read, the network goes and the configuration is saved.
// Both are the configuration the service read from the network just before it went, but for the identifiers each
// reading makes anew.
enum class Change {
    Rate88k,
    Rate96k,
    JoinQD4,
    JoinKSV,
    DisconnectQD4,
    DisconnectAll,
    SaveSetup,
    LoadSetup,
    LoadSetupAtARateNoDeviceRuns
};

struct ChangesCase {
    const char* name;
    std::vector<Change> steps;
};

// The rates a configuration's devices run at, in its order ("" for one that names none).
std::vector<std::string> ratesIn(const std::string& configuration) {
    static const std::regex rate("profileSampleRate=\"([0-9]*)\"");
    std::vector<std::string> rates;
    for (auto it = std::sregex_iterator(configuration.begin(), configuration.end(), rate); it != std::sregex_iterator();
         ++it) {
        rates.push_back((*it)[1].str());
    }
    return rates;
}

// A configuration without the identifiers each reading of the network makes anew.
std::string withoutIdentifiers(const std::string& configuration) {
    static const std::regex identifier("\\{[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\\}");
    return std::regex_replace(configuration, identifier, "{}");
}

class SavingAfterChangesAndTheNetworkWent : public SavingAfterTheNetworkWent,
                                            public testing::WithParamInterface<ChangesCase> {
protected:
    static constexpr UInt64 kKsv = 0x4C7E15F000130001ull;
    static constexpr UInt64 kQd4 = 0x4C7E1500000D1301ull;

    void make(Change change) {
        const std::string setup = home() + "/Tarn/setup.tnc";
        switch (change) {
            case Change::Rate88k: chooseRate(88200); break;
            case Change::Rate96k: chooseRate(96000); break;
            case Change::JoinQD4: choose(kQd4, true); break;
            case Change::JoinKSV: choose(kKsv, true); break;
            case Change::DisconnectQD4: choose(kQd4, false); break;
            case Change::DisconnectAll: m_mainMenu->connectionMenu()->disconnectAllAction()->trigger(); break;
            case Change::SaveSetup: saveAs(setup); break;
            case Change::LoadSetup: load(setup); break;
            case Change::LoadSetupAtARateNoDeviceRuns: {
                const std::string unrunnable = home() + "/Tarn/unrunnable.tnc";
                std::ofstream(unrunnable) << std::regex_replace(fileText(setup), std::regex("=\"(44100|48000)\""),
                                                                "=\"32000\"");
                load(unrunnable);
                const std::vector<std::string> shown = shownWarnings();
                ASSERT_EQ(shown.size(), 1u);
                EXPECT_EQ(shown.front().rfind("Load configuration failed: Failed to load the configuration from file "
                                              "path:\n" + unrunnable + "\nUnsupported sample rate.", 0), 0u)
                    << shown.front();
                closeShownWarnings();
                break;
            }
        }
    }
    // File > Load configuration..., the file dialog answered with the path.
    void load(const std::string& path) {
        platform::answerer::queue(platform::Answer::file(path));
        m_mainMenu->fileMenu()->actions().at(0)->trigger();
    }
    std::string handOffText() const { return fileText(home() + "/Tarn/cmsave.tnc"); }
};

TEST_P(SavingAfterChangesAndTheNetworkWent, WritesTheNetworkAsItLastWas) {
    for (Change change : GetParam().steps) make(change);
    ASSERT_EQ(shownWarnings(), std::vector<std::string>{});
    std::string whenItWent;
    m_service->getConfiguration(whenItWent);
    EXPECT_TRUE(withoutIdentifiers(handOffText()) == withoutIdentifiers(whenItWent))
        << "the hand-off file is not the network as it is: " << handOffText().size() << " characters against "
        << whenItWent.size();
    closeNetwork();
    pump();

    const std::string afterwards = home() + "/Tarn/after.tnc";
    saveAs(afterwards);

    EXPECT_EQ(shownWarnings(), std::vector<std::string>{});
    EXPECT_EQ(ratesIn(fileText(afterwards)), ratesIn(whenItWent));
    EXPECT_TRUE(withoutIdentifiers(fileText(afterwards)) == withoutIdentifiers(whenItWent))
        << "the file saved after the network went is not the network as it last was: " << fileText(afterwards).size()
        << " characters against " << whenItWent.size();
}

INSTANTIATE_TEST_SUITE_P(
    Orders, SavingAfterChangesAndTheNetworkWent,
    testing::Values(
        ChangesCase{"ARateChangeWithNothingConnected", {Change::Rate96k}},
        ChangesCase{"AJoinThenARateChange", {Change::JoinQD4, Change::Rate96k}},
        ChangesCase{"ARateChangeThenAJoin", {Change::Rate96k, Change::JoinQD4}},
        ChangesCase{"AJoinAndItsDisconnectionThenARateChange",
                    {Change::JoinQD4, Change::DisconnectQD4, Change::Rate88k}},
        ChangesCase{"TwoJoinsDisconnectAllThenARateChange",
                    {Change::JoinQD4, Change::JoinKSV, Change::DisconnectAll, Change::Rate96k}},
        ChangesCase{"AConfigurationLoaded",
                    {Change::JoinQD4, Change::JoinKSV, Change::SaveSetup, Change::DisconnectAll, Change::LoadSetup}},
        ChangesCase{"AConfigurationLoadedDisconnectAllThenARateChange",
                    {Change::JoinQD4, Change::SaveSetup, Change::DisconnectAll, Change::LoadSetup,
                     Change::DisconnectAll, Change::Rate96k}},
        ChangesCase{"JoinsThenALoadThatFails",
                    {Change::JoinQD4, Change::JoinKSV, Change::SaveSetup, Change::LoadSetupAtARateNoDeviceRuns}},
        ChangesCase{"AConfigurationLoadedThenALoadThatFails",
                    {Change::JoinQD4, Change::JoinKSV, Change::SaveSetup, Change::DisconnectAll, Change::LoadSetup,
                     Change::LoadSetupAtARateNoDeviceRuns}},
        ChangesCase{"ALoadThatFailsThenAJoin",
                    {Change::JoinQD4, Change::SaveSetup, Change::LoadSetupAtARateNoDeviceRuns, Change::JoinKSV}},
        ChangesCase{"ALoadThatFailsThenAConfigurationLoaded",
                    {Change::JoinQD4, Change::JoinKSV, Change::SaveSetup, Change::LoadSetupAtARateNoDeviceRuns,
                     Change::LoadSetup}},
        ChangesCase{"ALoadThatFailsThenDisconnectAll",
                    {Change::JoinKSV, Change::SaveSetup, Change::LoadSetupAtARateNoDeviceRuns,
                     Change::DisconnectAll}}),
    [](const testing::TestParamInfo<ChangesCase>& tested) { return std::string(tested.param.name); });

TEST_F(SavingAfterTheNetworkWent, WithoutAConfigurationReadBeforeItSaysTheNetworkHasNotAnswered) {
    closeNetwork();
    pump();

    const std::string path = home() + "/Tarn/after.tnc";
    saveAs(path);

    EXPECT_EQ(shownWarnings(), std::vector<std::string>{"Save configuration failed: Failed to save the configuration "
                                                        "to file path:\n" + path +
                                                        "\nThe simulated FireWire network has not answered."});
    EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
}  // namespace tarn_test
