// TarnManager on studios its presets were not made for: the built-in studio with two more VTR08 boards (three in
// all, two of them with nicknames), where "Studio 48000" holds only the first; three test devices no preset fits;
// a VTR08 of a name the device table does not list, which the presets hold;
// a person's studio of ten devices (TrialStudio.json: two KSVs with nicknames, two QD4s, an RJ6, a ZK16, a WV9,
// two test devices of their own names and a VTR08 whose GUID comes first on the bus, patched at 44.1 kHz); a studio
// of nine devices lacking some the presets name (tests/support/scenarios/all-s400-studio.json), and a computer with two interfaces
// (TwoInterfaces.json), and a bus another client shares with two S200 boards (SharedBusStudio.json). What the person is told (the alert panels, the journal), the status image, the
// sample-rate window's note and its size, the rates the devices run at after a change, and what a refused change
// leaves. The real core and bus container; virtual time; nothing is launched.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <ostream>
#include <regex>
#include <set>
#include <string>
#include <utility>

#include "BidiIsolation.h"
#include "CTarnCMApp.h"
#include "CTarnCMAppCtrl.h"
#include "CTarnCMBusContainer.h"
#include "CTarnCMFSWindow.h"
#include "FileText.h"
#include "ITarnDevice.h"
#include "LocalizedText.h"
#include "BusView.h"
#include "ManagerOnStudioFixture.h"
#include "MoreVTR08sStudio.h"
#include "NSImage.h"
#include "NSPanel.h"
#include "NSStatusBar.h"
#include "PatchedStudio.h"
#include "SimulatedDeviceRates.h"
#include "fwsim/bus/Faults.h"

namespace {

using tarn_test::BusView;
using tarn_test::busViewOf;
using tarn_test::kStudioVTR08s;

// The trial studio's devices.
constexpr UInt64 kAlphaDesk = 0x4C7E15F0000A0101;  // a KSV, the patch's clock master
constexpr UInt64 kBravoRack = 0x4C7E15F0000A0102;  // a KSV
constexpr UInt64 kFirstQD4 = 0x4C7E1500000A0D41;
constexpr UInt64 kSecondQD4 = 0x4C7E1500000A0D42;
constexpr UInt64 kTrialVTR08 = 0x0A300800000A0001;
constexpr UInt64 kMixSender = 0x4C7E1500A1B2C301;  // a test device
constexpr const char* kPresets = "/Library/Application Support/Tarn/Manager/Presets/";

class OtherStudiosTest : public ManagerOnStudioFixture {
protected:
    BusView busView() { return busViewOf(net()); }
    // The routing the scenario's patch section gives, made as the demo makes it, before the manager starts.
    void patchAsTheScenarioSays(const std::string& scenarioFile) {
        tarn_test::patchAsTheScenarioSays(m_plugInManager, scenarioFile);
    }
    // A manager of the test's own on the trial studio, patched, its first load done and its notice (the preset
    // restored leaves two devices out) acknowledged.
    void startOnTheTrialStudio(CTarnCMAppCtrl& manager) {
        startNetwork(fwsim::SimNetwork::fromScenarioFile(TARN_TRIAL_STUDIO));
        patchAsTheScenarioSays(TARN_TRIAL_STUDIO);
        startHolding(manager);
        ASSERT_TRUE(settle(manager));
        ASSERT_NE(manager.alertPanel(), nullptr);
        manager.alertPanel()->buttons()[0]->performClick();
        ASSERT_TRUE(settle(manager));
    }
    // Chooses the rate in the sample-rate window, expects its note, applies it and expects the change refused because
    // no preset at the rate connects the computer to a device that runs at it; acknowledges and closes the window.
    void expectRateRefused(int item, const std::string& note) {
        WindowRef window = chooseRate(item);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(noteOf(window), note);
        click(window, "appy");
        ASSERT_TRUE(settle(controller));
        ASSERT_NE(controller.alertPanel(), nullptr);
        EXPECT_EQ(controller.alertPanel()->headline(), "The sample rate cannot be changed: no preset at that rate "
                                                       "connects the computer to a device on the network that can "
                                                       "run at it. Nothing was changed.");
        acknowledge();
        click(window, "cancel");
        ASSERT_TRUE(settle(controller));
    }
};

TEST_F(OtherStudiosTest, APresetMadeForOtherDevicesIsToldAndARateChangeLeavesEachVTR08OutOnce) {
    startNetwork(fwsim::SimNetwork::fromScenarioText(tarn_test::studioWithThreeVTR08s()));
    {
        // The person named two of the boards before (the name lives on the board).
        CTarnCMBusContainer naming;
        std::vector<VelmorTarn::ITarnDevice*> devices;
        naming.getAllDevices(devices);
        const std::map<UInt64, std::string> nicknames = {{kStudioVTR08s[1], "Drums"}, {kStudioVTR08s[2], "Keys"}};
        for (VelmorTarn::ITarnDevice* device : devices) {
            const auto named = nicknames.find(device->getGUID());
            if (named == nicknames.end()) continue;
            ASSERT_EQ(device->setNameString(VelmorTarn::kNameStringNickName, named->second), 0);
        }
    }
    startManager();
    CTarnCMApp& core = *controller.core();
    EXPECT_TRUE(core.m_busContainer->isConnected());
    EXPECT_EQ(saved("PresetName"), "/Library/Application Support/Tarn/Manager/Presets/Studio 48000.tnx");

    // The preset holds the first board only: the person is told which devices it leaves as they were.
    NSPanel* panel = controller.alertPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->headline(), localizedString("String.Preset.Partial"));
    const std::string notHeld = "The preset \"Studio 48000\" was made for other devices: the VTR08 \"Drums\" and the "
                                "VTR08 \"Keys\" are not in it and keep their own settings.";
    EXPECT_EQ(platform::WithoutIsolation(panel->message()), notHeld);
    EXPECT_NE(told().find(localizedString("String.Preset.Partial") + " / " + notHeld), std::string::npos) << told();
    acknowledge();
    EXPECT_FALSE(core.alertPending());
    EXPECT_EQ(controller.alertPanel(), nullptr);

    // 96 kHz: no VTR08 runs at it; the note names each board once, and the window shows all of it.
    WindowRef window = chooseRate(3);
    ASSERT_NE(window, nullptr);
    auto* note = TarnNibWidget(window)->findChild<QLabel*>("note");
    ASSERT_NE(note, nullptr);
    const std::string preset = "The change loads the preset \"Studio 96000\".";
    const std::string leftOut = "At 96 kHz the VTR08, the VTR08 \"Drums\" and the VTR08 \"Keys\" are left out: "
                                "they run at 44.1 and 48 kHz only.";
    EXPECT_EQ(platform::WithoutIsolation(note->text().toStdString()), preset + "\n" + leftOut);
    run(0.01);  // the window lays itself out again on the next turn of the event loop
    EXPECT_GE(note->height(), note->heightForWidth(note->width()));
    EXPECT_TRUE(TarnNibWidget(window)->rect().contains(note->geometry())) << note->geometry().bottom();
    for (const char* button : {"appy", "cancel", "ok"}) {
        const QPushButton* pushed = TarnNibWidget(window)->findChild<QPushButton*>(button);
        EXPECT_GT(pushed->geometry().top(), note->geometry().bottom()) << button;
        EXPECT_TRUE(TarnNibWidget(window)->rect().contains(pushed->geometry())) << button;
    }

    click(window, "appy");
    ASSERT_TRUE(settle(controller));
    EXPECT_FALSE(core.alertPending()) << core.alertKind() << " " << core.alertCode();
    EXPECT_EQ(saved("PresetName"), "/Library/Application Support/Tarn/Manager/Presets/Studio 96000.tnx");
    // The boards are left out at their rate; every other device runs at the new one.
    for (const auto& [guid, rate] : tarn_test::ratesOnTheDevices(net())) {
        const bool board = guid >> 40 == kStudioVTR08s[0] >> 40;
        EXPECT_EQ(rate, board ? 48000u : 96000u) << std::hex << guid;
    }
    EXPECT_NE(told().find("Sampling Rate: " + preset + " / " + leftOut), std::string::npos) << told();
    click(window, "ok");
}

TEST_F(OtherStudiosTest, AStudioNoPresetFitsIsToldOnce) {
    startNetwork(fwsim::SimNetwork::fromScenarioText(R"({
      "controllers": [ { "computer": { "guid": "0x000A2700000000AA" }, "nodes": [
        { "model": "testnode", "guid": "0x4C7E1500000000B1", "params": { "modelName": "Left" } },
        { "model": "testnode", "guid": "0x4C7E1500000000B2", "params": { "modelName": "Right" } },
        { "model": "testnode", "guid": "0x4C7E1500000000B3", "params": { "modelName": "Spare" } } ] } ] })"));
    startManager();
    CTarnCMApp& core = *controller.core();
    EXPECT_FALSE(core.m_busContainer->isConnected());
    NSPanel* panel = controller.alertPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->headline(), localizedString("String.No.Preset"));
    EXPECT_EQ(platform::WithoutIsolation(panel->message()), localizedString("String.No.Preset.Hint"));
    EXPECT_NE(told().find(localizedString("String.No.Preset")), std::string::npos) << told();
    acknowledge();
    EXPECT_FALSE(core.alertPending());

    // A bus change finds no preset again: the person has been told already. The change reaches the core and is
    // handled (its check has run), and no alert comes of it.
    net().resetBus();
    ASSERT_TRUE(runUntil(core, [&core] { return core.m_busChangeCount > 0; })) << "the bus change never arrived";
    ASSERT_TRUE(settle(controller));
    EXPECT_EQ(core.m_busChangeCount, 0);
    EXPECT_FALSE(core.alertPending());
    EXPECT_EQ(controller.alertPanel(), nullptr);
    EXPECT_FALSE(core.busy());
}

// A VTR08 board of a name the device table does not list ("Tape Deck"; it lists the boards of the studio the
// presets were made on by theirs, "VTR08"): the presets hold it all the same (it stands in for their VTR08, which
// they join to the computer), and the first load connects it as it connects any device a preset holds, with the
// rate menu on. (Before, the matcher knew only the devices the table lists, and said that no preset fits.)
TEST_F(OtherStudiosTest, ADeviceTheDeviceTableDoesNotListIsConnectedWhereAPresetHoldsIt) {
    startNetwork(fwsim::SimNetwork::fromScenarioText(R"({
      "controllers": [ { "computer": { "guid": "0x000A2700000000AC" }, "nodes": [
        { "model": "vtr08", "guid": "0x7A300800000C0001",
          "params": { "modelName": "Tape Deck", "model": 8, "version": "V1.0" } } ] } ] })"));
    startManager();
    CTarnCMApp& core = *controller.core();
    EXPECT_TRUE(core.m_busContainer->isConnected());
    EXPECT_EQ(controller.alertPanel(), nullptr) << controller.alertPanel()->headline();
    EXPECT_EQ(saved("PresetName"), std::string(kPresets) + "Studio 48000.tnx");
    EXPECT_EQ(saved("RestoreGUID"), "7a300800000c0001");
    EXPECT_FALSE(handedOffConnections().empty());
    EXPECT_EQ(controller.statusItem()->image(), controller.connectedImage());
    EXPECT_TRUE(core.CheckOnlineTargetDevice());
    EXPECT_EQ(told().find(localizedString("String.No.Preset")), std::string::npos) << told();
}

// A test device and an RJ6 patched at 88.2 kHz, the test device their word-clock master (generated studio 48).
// "Studio 48000" pairs with both (a test device and the RJ6 stand in for its own), but it joins neither to the
// computer and its clock master is not here: a load of it connects nothing. No preset fits, and the person is told
// so; nothing is shown connected. (Before, the load was tried, failed for want of a clock master and said "could
// not be loaded" with no reason.)
TEST_F(OtherStudiosTest, APresetThatJoinsNoDeviceHereToTheComputerDoesNotFit) {
    const std::string studio = home() + "/test-node-and-rj6.json";
    std::ofstream(studio) << R"({
      "controllers": [ { "computer": { "guid": "0x000A27005E0000A1", "speed": 400 }, "nodes": [
        { "model": "testnode", "guid": "0x4C7E1500003D7F01", "speed": 400,
          "params": { "modelName": "Spare", "claimAtReset": "keep" } },
        { "model": "hb7", "guid": "0x4C7E150E606D2502", "speed": 400, "params": { "profile": "rj6" } } ] } ],
      "patch": { "rate": 88200, "clockMaster": "0x4C7E1500003D7F01", "connections": [
        { "kind": "audio", "from": { "computer": "To RJ6" }, "to": { "device": "0x4C7E150E606D2502", "plug": 2 } },
        { "kind": "audio", "from": { "computer": "To Spare" }, "to": { "device": "0x4C7E1500003D7F01", "plug": 2 } }
      ] } })";
    startNetwork(fwsim::SimNetwork::fromScenarioFile(studio));
    patchAsTheScenarioSays(studio);
    startManager();
    CTarnCMApp& core = *controller.core();
    EXPECT_FALSE(core.m_busContainer->isConnected());
    NSPanel* panel = controller.alertPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->headline(), localizedString("String.No.Preset")) << panel->message();
    EXPECT_EQ(platform::WithoutIsolation(panel->message()), localizedString("String.No.Preset.Hint"));
    EXPECT_EQ(controller.statusItem()->image(), controller.normalImage());
    acknowledge();
    EXPECT_EQ(told().find("could not be loaded"), std::string::npos) << told();
}

// The trial: the first start restores "Studio 48000" for the VTR08 (its GUID comes first), which no preset at
// 88.2 or 96 kHz holds. A change to 96 kHz is still made, through the preset at that rate that holds the other
// devices; the note says so beforehand, each device left out once with its true reason, and the studio stays
// connected.
TEST_F(OtherStudiosTest, ThePersonsStudioChangesTo96kHzThroughThePresetThatHoldsItsOtherDevices) {
    startNetwork(fwsim::SimNetwork::fromScenarioFile(TARN_TRIAL_STUDIO));
    patchAsTheScenarioSays(TARN_TRIAL_STUDIO);
    startManager();
    CTarnCMApp& core = *controller.core();
    EXPECT_TRUE(core.m_busContainer->isConnected());
    EXPECT_EQ(saved("PresetName"), std::string(kPresets) + "Studio 48000.tnx");
    EXPECT_EQ(saved("RestoreGUID"), "a300800000a0001");
    ASSERT_NE(controller.alertPanel(), nullptr);
    EXPECT_EQ(
        platform::WithoutIsolation(controller.alertPanel()->message()),
        "The preset \"Studio 48000\" was made for other devices: the QD4 (GUID 4c7e1500000a0d42) and the KSV Device "
        "\"Bravo Rack\" are not in it and keep their own settings.");
    acknowledge();
    const std::map<UInt64, UInt32> before = tarn_test::ratesOnTheDevices(net());
    EXPECT_EQ(before.at(kTrialVTR08), 48000u);
    EXPECT_EQ(before.at(kBravoRack), 44100u);  // left as the patch left it

    // What each rate does, said before the change: the preset and the devices it leaves out, each once.
    WindowRef window = chooseRate(0);
    ASSERT_NE(window, nullptr);
    const std::string keptOut =
        "the QD4 (GUID 4c7e1500000a0d42) and the KSV Device \"Bravo Rack\" are left out: the preset "
        "for that rate has no place for them.";
    const std::string at96 = "The change loads the preset \"Studio 96000\".\n"
                             "At 96 kHz the VTR08 is left out: it runs at 44.1 and 48 kHz only.\n"
                             "At 96 kHz " + keptOut;
    const std::pair<int, std::string> notes[] = {
        {0, "The change loads the preset \"Studio 44100\".\nAt 44.1 kHz " + keptOut},
        {1, "The change loads the preset \"Studio 48000\".\nAt 48 kHz " + keptOut},
        {2, "The change loads the preset \"Studio 88200\".\n"
            "At 88.2 kHz the VTR08 is left out: it runs at 44.1 and 48 kHz only.\nAt 88.2 kHz " + keptOut},
        {3, at96},
    };
    for (const auto& [item, text] : notes) {
        window = chooseRate(item);
        EXPECT_EQ(noteOf(window), text) << item;
    }

    click(window, "appy");
    ASSERT_TRUE(settle(controller));
    EXPECT_FALSE(core.alertPending()) << core.alertKind() << " " << core.alertCode();
    EXPECT_TRUE(core.m_busContainer->isConnected());
    EXPECT_FALSE(handedOffConnections().empty());
    EXPECT_EQ(saved("PresetName"), std::string(kPresets) + "Studio 96000.tnx");
    EXPECT_EQ(saved("SamplingRate"), "96000");
    ASSERT_NE(core.m_fsWindow, nullptr);
    EXPECT_EQ(core.m_fsWindow->appliedIndex(), 4);
    // Every device the preset holds runs at 96 kHz; those it leaves out keep their own rates.
    for (const auto& [guid, rate] : tarn_test::ratesOnTheDevices(net())) {
        const bool leftOut = guid == kTrialVTR08 || guid == kSecondQD4 || guid == kBravoRack;
        EXPECT_EQ(rate, leftOut ? before.at(guid) : 96000u) << std::hex << guid;
    }
    EXPECT_EQ(tarn_test::ratesOnTheDevices(net()).at(kAlphaDesk), 96000u);
    EXPECT_EQ(tarn_test::ratesOnTheDevices(net()).at(kFirstQD4), 96000u);
    EXPECT_NE(told().find("Sampling Rate: " + at96.substr(0, at96.find('\n'))), std::string::npos) << told();
    click(window, "ok");
}

// Where no preset at the rate connects the computer to a device of the network (here an installation without a
// preset at 96 kHz), the note says so, the change is refused with that reason, and acknowledging it leaves the
// studio exactly as it was: connected, the hand-off file as it was, every device at its rate, nothing loaded again.
TEST_F(OtherStudiosTest, ARateNoPresetHoldsTheDevicesAtIsRefusedAndTheStudioStaysAsItWas) {
    std::filesystem::remove(hostPath(std::string(kPresets) + "Studio 96000.tnx"));
    startNetwork(fwsim::SimNetwork::fromScenarioFile(TARN_TRIAL_STUDIO));
    patchAsTheScenarioSays(TARN_TRIAL_STUDIO);
    startManager();
    CTarnCMApp& core = *controller.core();
    acknowledge();  // the preset restored leaves two devices out
    ASSERT_TRUE(core.m_busContainer->isConnected());
    const std::vector<std::string> connectionsBefore = handedOffConnections();
    ASSERT_FALSE(connectionsBefore.empty());
    const std::map<UInt64, UInt32> ratesBefore = tarn_test::ratesOnTheDevices(net());
    const std::string toldBefore = told();
    for (fwsim::Node* node : net().bus().nodes()) node->clearLog();

    expectRateRefused(3, "No preset at 96 kHz connects the computer to a device on the network that can run at that "
                         "rate: the sample rate cannot be changed to it.");

    EXPECT_FALSE(core.alertPending()) << core.alertKind() << " " << core.alertCode() << " "
                                      << (controller.alertPanel() ? controller.alertPanel()->headline() : "");
    EXPECT_EQ(controller.alertPanel(), nullptr);  // and the first notice is not told again
    EXPECT_TRUE(core.m_busContainer->isConnected());
    EXPECT_EQ(handedOffConnections(), connectionsBefore);
    EXPECT_EQ(tarn_test::ratesOnTheDevices(net()), ratesBefore);
    // The devices were read at most: nothing was written to any of them.
    for (fwsim::Node* node : net().bus().nodes()) {
        for (const fwsim::LoggedTransaction& sent : node->log()) {
            EXPECT_TRUE(sent.kind == fwsim::TxKind::ReadQuadlet || sent.kind == fwsim::TxKind::ReadBlock)
                << std::hex << node->guid() << " was sent " << fwsim::txKindName(sent.kind) << " at " << sent.offset;
        }
    }
    EXPECT_EQ(saved("SamplingRate"), "48000");
    EXPECT_EQ(saved("PresetName"), std::string(kPresets) + "Studio 48000.tnx");
    EXPECT_EQ(core.m_sampleRate, 48000u);
    EXPECT_EQ(told().substr(0, toldBefore.size()), toldBefore);
    EXPECT_EQ(told().find(localizedString("String.without.Device.Failed")), std::string::npos) << told();
}

// A studio of one KSV in its MIDI-interface layout, which runs at 44.1 and 48 kHz only: the presets at 88.2 and 96 kHz
// give it the place of their KSV, but it cannot run at either rate. The note and the refusal say no more than
// that no preset at the rate connects the computer to a device that can run at it, and the note names the KSV with
// its rates.
TEST_F(OtherStudiosTest, ARateTheOnlyDeviceCannotRunAtIsRefusedSayingNoPresetConnectsADeviceThatCanRunAtIt) {
    startNetwork(fwsim::SimNetwork::fromScenarioText(R"({"name": "One MIDI interface", "controllers": [
        {"computer": {"guid": "0x000A270000D71000"},
         "nodes": [{"model": "ksv", "guid": "0x4C7E15F0000D7101", "params": {"plugLayouts": 1}}]}]})"));
    startManager();
    CTarnCMApp& core = *controller.core();
    ASSERT_TRUE(core.m_busContainer->isConnected());
    ASSERT_EQ(controller.alertPanel(), nullptr) << controller.alertPanel()->headline();
    const std::map<UInt64, UInt32> ratesBefore = tarn_test::ratesOnTheDevices(net());

    const struct {
        int item;
        const char* kHz;
    } rates[] = {{2, "88.2"}, {3, "96"}};
    for (const auto& rate : rates) {
        SCOPED_TRACE(rate.kHz);
        expectRateRefused(rate.item, "No preset at " + std::string(rate.kHz) +
                                         " kHz connects the computer to a device on the network that can run at "
                                         "that rate: the sample rate cannot be changed to it.\nAt " + rate.kHz +
                                         " kHz the KSV Device \"KSV\" is left out: it runs at 44.1 and 48 kHz only.");
        EXPECT_TRUE(core.m_busContainer->isConnected());
        EXPECT_EQ(tarn_test::ratesOnTheDevices(net()), ratesBefore);
        EXPECT_EQ(saved("SamplingRate"), "48000");
    }
}

// A change that fails on the way (the test device refuses the new rate, or finds no room on the bus for its streams,
// and is named) puts the network back as it was at once, at the rate last applied, and is told as such, the put-back
// on the last line; acknowledging it leaves the studio connected as it was, with the window still open.
TEST_F(OtherStudiosTest, AFailedRateChangePutsTheRateLastAppliedBackAndTheStudioStaysConnected) {
    struct Case {
        const char* what;
        const char* step;  // the first time the test device does it, it fails with the status
        IOReturn status;
        const char* headlineKey;
        const char* message;
    };
    const Case cases[] = {
        {"a refused rate", "SetSFC", ioErr, "String.after.Chang.SR.Failed",
         "Unabled to communicate with device.\nThe network was put back as it was before the load."},
        {"no room on the bus", "Start", kIOReturnNoBandwidth, "String.Bandwidth.Failed",
         "Insufficient isochronous channels or bus bandwidth.\nThe bus has no room left for the streams of the "
         "Mix Sender.\nThe network was put back as it was before the load."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CTarnCMAppCtrl manager;
        ASSERT_NO_FATAL_FAILURE(startOnTheTrialStudio(manager));
        CTarnCMApp& core = *manager.core();
        const std::vector<std::string> connectionsBefore = handedOffConnections();
        ASSERT_FALSE(connectionsBefore.empty());
        const std::map<UInt64, UInt32> ratesBefore = tarn_test::ratesOnTheDevices(net());
        const BusView busBefore = busView();
        ASSERT_FALSE(busBefore.computerStreams.empty());

        script(kMixSender).fail(c.step, c.status, 1);
        WindowRef window = chooseRate(manager, 3);
        ASSERT_NE(window, nullptr);
        click(window, "appy");
        ASSERT_TRUE(settle(manager));
        ASSERT_NE(manager.alertPanel(), nullptr);
        EXPECT_EQ(manager.alertPanel()->headline(), localizedString(c.headlineKey));
        EXPECT_EQ(platform::WithoutIsolation(manager.alertPanel()->message()), c.message);
        // Back while the alert is up, as the hand-off file, the devices' rate registers and the bus show.
        EXPECT_EQ(handedOffConnections(), connectionsBefore);
        EXPECT_EQ(tarn_test::ratesOnTheDevices(net()), ratesBefore);
        EXPECT_EQ(busView(), busBefore);
        manager.alertPanel()->buttons()[0]->performClick();
        ASSERT_TRUE(settle(manager));

        EXPECT_FALSE(core.alertPending()) << core.alertKind() << " " << core.alertCode() << " "
                                          << (manager.alertPanel() ? manager.alertPanel()->headline() : "");
        EXPECT_TRUE(core.m_busContainer->isConnected());
        EXPECT_EQ(handedOffConnections(), connectionsBefore);
        EXPECT_EQ(tarn_test::ratesOnTheDevices(net()), ratesBefore);
        EXPECT_EQ(busView(), busBefore);
        EXPECT_EQ(saved("SamplingRate"), "48000");
        EXPECT_EQ(saved("PresetName"), std::string(kPresets) + "Studio 48000.tnx");
        ASSERT_NE(core.m_fsWindow, nullptr);  // the window stays, at the rate put back
        EXPECT_EQ(core.m_fsWindow->selectedSampleRate(), 48000u);
        EXPECT_EQ(core.m_fsWindow->appliedIndex(), 2);
        click(window, "cancel");
        NSApp->setDelegate(nullptr);
        closeNetwork();
    }
}

// A studio of nine devices the presets were not made for (all-s400-studio.json: two ZK16 cards, the second in the ZK8
// mode, three KSVs of which one is named, a VTR08 in the middle, an HB7 board no plug-in drives, a WV9 and a test
// node, patched at 48 kHz). "Studio 48000" names devices this studio does not have (a QD4, an RJ6, a second test
// device): they do not fail the load. It connects what it holds, and the person is told which devices it leaves as
// they are; a change to 96 kHz is made the same way.
TEST_F(OtherStudiosTest, TheFirstLoadOnAStudioThePresetsWereNotMadeForConnectsWhatThePresetHolds) {
    startNetwork(fwsim::SimNetwork::fromScenarioFile(TARN_NINE_STUDIO));
    patchAsTheScenarioSays(TARN_NINE_STUDIO);
    startManager();
    CTarnCMApp& core = *controller.core();
    EXPECT_TRUE(core.m_busContainer->isConnected());
    EXPECT_EQ(saved("PresetName"), std::string(kPresets) + "Studio 48000.tnx");
    const std::string leftOut =
        "the ZK16 (GUID 4c7e15000b120002), the KSV Device \"KSV\" (GUID 4c7e15f0000b0102) and the KSV "
        "Device \"KSV\" (GUID 4c7e15f0000b0103)";
    ASSERT_NE(controller.alertPanel(), nullptr);
    EXPECT_EQ(controller.alertPanel()->headline(), localizedString("String.Preset.Partial"));
    EXPECT_EQ(platform::WithoutIsolation(controller.alertPanel()->message()),
              "The preset \"Studio 48000\" was made for other devices: " + leftOut +
                  " are not in it and keep their own settings.");
    acknowledge();
    EXPECT_EQ(told().find("could not be loaded"), std::string::npos) << told();
    EXPECT_EQ(controller.statusItem()->image(), controller.connectedImage());
    EXPECT_FALSE(handedOffConnections().empty());

    WindowRef window = chooseRate(3);
    ASSERT_NE(window, nullptr) << "the rate cannot be changed";
    // The preset's one ZK16 place goes to the card that runs at 96 kHz; the one in its ZK8 position is named for
    // the rates it tells, as the VTR08 is.
    const std::string at96 =
        "The change loads the preset \"Studio 96000\".\n"
        "At 96 kHz the ZK16 (GUID 4c7e15000b120002) and the VTR08 are left out: they run at 44.1 and "
        "48 kHz only.\n"
        "At 96 kHz the KSV Device \"KSV\" (GUID 4c7e15f0000b0102) and the KSV Device \"KSV\" "
        "(GUID 4c7e15f0000b0103) are left out: the preset for that rate has no place for them.";
    EXPECT_EQ(noteOf(window), at96);
    click(window, "appy");
    ASSERT_TRUE(settle(controller));
    EXPECT_EQ(controller.alertPanel(), nullptr) << controller.alertPanel()->headline();
    EXPECT_TRUE(core.m_busContainer->isConnected());
    EXPECT_EQ(saved("SamplingRate"), "96000");
    const std::map<UInt64, UInt32> kept = {{0x4C7E15000B120002, 48000}, {0x4C7E15F0000B0102, 48000},
                                           {0x4C7E15F0000B0103, 48000}, {0x7A300800000B0001, 48000},
                                           {0x4C7E1500000B0071, 32000}};  // the board no plug-in drives
    for (const auto& [guid, rate] : tarn_test::ratesOnTheDevices(net())) {
        const auto own = kept.find(guid);
        EXPECT_EQ(rate, own != kept.end() ? own->second : 96000u) << std::hex << guid;
    }
    EXPECT_NE(told().find("Sampling Rate: " + at96.substr(0, at96.find('\n'))), std::string::npos) << told();
    click(window, "ok");
}

// The nine-device studio with a device the preset at 96 kHz gives a place it cannot take at that rate: the note
// names it with its rates before the change is made; it is left at its own settings; the other devices change and
// the studio stays connected. `removed` is a node taken off the studio (or 0), `midiLayouts` a KSV given the
// MIDI-interface layouts (or 0).
class DeviceLeftOutAt96kHz : public OtherStudiosTest {
protected:
    void expectTheChangeTo96kHzLeavesOut(UInt64 removed, UInt64 midiLayouts, UInt64 leftOut,
                                         const std::string& refused);
};

void DeviceLeftOutAt96kHz::expectTheChangeTo96kHzLeavesOut(UInt64 removed, UInt64 midiLayouts, UInt64 leftOut,
                                                          const std::string& refused) {
    QJsonObject scenario = QJsonDocument::fromJson(QByteArray::fromStdString(fileText(TARN_NINE_STUDIO))).object();
    QJsonArray controllers = scenario["controllers"].toArray();
    QJsonObject computer = controllers[0].toObject();
    QJsonArray nodes;
    for (const QJsonValue& value : computer["nodes"].toArray()) {
        QJsonObject node = value.toObject();
        const UInt64 guid = std::stoull(node["guid"].toString().toStdString(), nullptr, 16);
        if (guid == removed) continue;
        if (guid == midiLayouts) {
            QJsonObject params = node["params"].toObject();
            params["plugLayouts"] = 1;
            node["params"] = params;
        }
        nodes.append(node);
    }
    computer["nodes"] = nodes;
    controllers[0] = computer;
    scenario["controllers"] = controllers;
    scenario.remove("patch");
    startNetwork(fwsim::SimNetwork::fromScenarioText(QJsonDocument(scenario).toJson().toStdString()));
    startManager();
    CTarnCMApp& core = *controller.core();
    acknowledge();  // the unnamed KSVs are not in the preset
    ASSERT_TRUE(core.m_busContainer->isConnected());
    const UInt32 own = tarn_test::ratesOnTheDevices(net()).at(leftOut);

    WindowRef window = chooseRate(3);
    ASSERT_NE(window, nullptr);
    const std::string note = noteOf(window);
    EXPECT_NE(note.find(refused), std::string::npos) << note;
    EXPECT_EQ(note.find(refused), note.rfind(refused)) << "named twice: " << note;
    click(window, "appy");
    ASSERT_TRUE(settle(controller));
    EXPECT_EQ(controller.alertPanel(), nullptr) << controller.alertPanel()->headline() << " / "
                                                << controller.alertPanel()->message();
    EXPECT_TRUE(core.m_busContainer->isConnected());
    EXPECT_EQ(controller.statusItem()->image(), controller.connectedImage());
    EXPECT_EQ(saved("SamplingRate"), "96000");
    EXPECT_NE(told().find(refused), std::string::npos) << told();
    const std::map<UInt64, UInt32> rates = tarn_test::ratesOnTheDevices(net());
    EXPECT_EQ(rates.at(leftOut), own);
    EXPECT_EQ(rates.at(0x4C7E1500000B0F91), 96000u);  // the WV9
    click(window, "ok");
}

// The ZK8-mode card as the studio's only ZK16: "Studio 96000" gives it the place of its ZK16, which the card cannot
// take at that rate (it runs at 44.1 and 48 kHz in that mode).
TEST_F(DeviceLeftOutAt96kHz, AZK16CardInItsZK8ModeIsLeftAtItsOwnAndNamedWithTheRatesItRunsAt) {
    constexpr UInt64 kZK16Card = 0x4C7E15000B120001;
    constexpr UInt64 kZK8Card = 0x4C7E15000B120002;
    // The VTR08, which the preset gives no place, runs at the same rates only: one sentence names both.
    expectTheChangeTo96kHzLeavesOut(kZK16Card, 0, kZK8Card,
                                    "At 96 kHz the VTR08 and the ZK16 are left out: they run at 44.1 and 48 kHz only.");
    EXPECT_EQ(tarn_test::ratesOnTheDevices(net()).at(0x4C7E15F0000B0101), 96000u);  // the KSV the preset holds
}

// The named KSV in its MIDI-interface layout, a layout set with no layout for a double rate, first of the studio's
// three KSVs: the preset's one KSV place (its clock master's) goes to the first KSV that runs at 96 kHz, and Front
// Desk is named for the rates it tells, with the other devices that cannot run at the rate.
TEST_F(DeviceLeftOutAt96kHz, AKsvInItsMidiInterfaceLayoutIsLeftAtItsOwnRateAndTheOthersChange) {
    constexpr UInt64 kFrontDesk = 0x4C7E15F0000B0101;
    expectTheChangeTo96kHzLeavesOut(0, kFrontDesk, kFrontDesk,
                                    "At 96 kHz the ZK16 (GUID 4c7e15000b120002), the KSV Device \"Front Desk\" and the "
                                    "VTR08 are left out: they run at 44.1 and 48 kHz only.");
    EXPECT_EQ(tarn_test::ratesOnTheDevices(net()).at(0x4C7E15F0000B0102), 96000u);  // the KSV the preset holds
}

// A computer with two interfaces (TwoInterfaces.json): the manager connects the bus it manages, the first, whose
// KSV and QD4 the preset holds, and its notice names the devices on the other interface, which it does not manage,
// as it names devices.
TEST_F(OtherStudiosTest, TheFirstLoadOnAComputerWithTwoInterfacesConnectsTheBusItManagesAndNamesTheOther) {
    startNetwork(fwsim::SimNetwork::fromScenarioFile(TARN_TWO_INTERFACES));
    startManager();
    CTarnCMApp& core = *controller.core();
    EXPECT_TRUE(core.m_busContainer->isConnected());
    EXPECT_EQ(saved("PresetName"), std::string(kPresets) + "Studio 48000.tnx");
    NSPanel* panel = controller.alertPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->headline(), localizedString("String.Preset.Partial"));
    EXPECT_EQ(platform::WithoutIsolation(panel->message()),
              "Devices on another FireWire interface are not managed: the ZK16 and the Second.");
    acknowledge();
    EXPECT_EQ(controller.alertPanel(), nullptr);
    EXPECT_EQ(controller.statusItem()->image(), controller.connectedImage());
}

// A load that does fail (a device of the preset does not answer) names the preset by its name and says why. No
// leaves nothing connected, and the status image shows that; Yes tries again and connects the studio.
TEST_F(OtherStudiosTest, AFailedFirstLoadNamesThePresetAndWhyAndTheImageShowsWhatIsConnected) {
    constexpr UInt64 kClick = 0x4C7E1500000B00C1;  // the test node
    for (int answer : {1, 0}) {
        SCOPED_TRACE(answer == 0 ? "Yes" : "No");
        startNetwork(fwsim::SimNetwork::fromScenarioFile(TARN_NINE_STUDIO));
        CTarnCMAppCtrl manager;
        // The test node's driver is there once the manager holds the network, before its first load.
        startHolding(manager);
        CTarnCMApp& core = *manager.core();
        script(kClick).fail("SetSFC", ioErr, 1);
        ASSERT_TRUE(runUntil(core, [&] { return manager.alertPanel() != nullptr; }));
        ASSERT_TRUE(settle(manager));
        NSPanel* panel = manager.alertPanel();
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->headline(), "The preset \"Studio 48000\" could not be loaded. Try again?");
        EXPECT_EQ(platform::WithoutIsolation(panel->message()), "Unabled to communicate with device.");
        panel->buttons()[static_cast<std::size_t>(answer)]->performClick();
        ASSERT_TRUE(settle(manager));
        const bool connected = answer == 0;
        if (connected) {
            // Tried again, the load connects what the preset holds, and tells what it leaves out.
            ASSERT_NE(manager.alertPanel(), nullptr);
            EXPECT_EQ(manager.alertPanel()->headline(), localizedString("String.Preset.Partial"));
            manager.alertPanel()->buttons()[0]->performClick();
            ASSERT_TRUE(settle(manager));
        }
        EXPECT_EQ(manager.alertPanel(), nullptr);
        ASSERT_NE(core.m_busContainer, nullptr);
        EXPECT_EQ(core.m_busContainer->isConnected(), connected);
        EXPECT_EQ(manager.statusItem()->image(), connected ? manager.connectedImage() : manager.normalImage());
        EXPECT_TRUE(manager.autoConnectOn());
        NSApp->setDelegate(nullptr);
        closeNetwork();
    }
}

// A bus reset comes instead of the VTR08's answer to its stop as the first load disconnects the network: the load
// then cannot reach the QD4, the first device it sets up, and the alert keeps the enabler's words and says on a line
// of its own that a bus reset interrupted the load, naming the device it was setting up. The network held nothing
// before, so nothing more is said.
TEST_F(OtherStudiosTest, AFirstLoadABusResetInterruptsSaysSoAndNamesTheDevice) {
    constexpr UInt64 kVTR08 = 0x7A30080000000001ull;
    startNetwork(fwsim::SimNetwork::defaultStudio());
    {
        std::lock_guard lock(net().bus().mutex());
        net().faults().add(fwsim::FaultRule::busReset().onNode(kVTR08).onKind(fwsim::TxKind::WriteQuadlet).onlyWhile(
            [this] { return controller.core() != nullptr && controller.core()->loading(); }));
    }
    startManager();

    NSPanel* panel = controller.alertPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->headline(), "The preset \"Studio 48000\" could not be loaded. Try again?");
    const std::string message = platform::WithoutIsolation(panel->message());
    EXPECT_EQ(message,
              "Unabled to communicate with device.\nA bus reset interrupted the load while it set up the QD4.");
}

// A bus another client holds 1200 units of, whose two VTR08 boards run at S200 (SharedBusStudio.json): the first
// load truly finds no room for the preset's streams (they need 3844 units of the 3715 free), and the alert says so,
// naming the board that did not fit by its GUID as well, since both boards read "VTR08", and what can be done about
// it. The scenario's patch was another program's, left running (the QD4 clocks the studio, the first VTR08 sends to
// the computer): the load's disconnection stopped it, the manager's own network held nothing to put back, and the
// alert's last line says whose streams were stopped and what the person can do. Nothing is shown connected.
TEST_F(OtherStudiosTest, AFirstLoadTheBusHasNoRoomForNamesTheDeviceThatDidNotFit) {
    constexpr UInt64 kQD4 = 0x4C7E150D400C2205ull;
    constexpr UInt64 kFirstVTR08 = 0x7A30080000B37E01ull;
    startNetwork(fwsim::SimNetwork::fromScenarioFile(TARN_SHARED_BUS_STUDIO));
    patchAsTheScenarioSays(TARN_SHARED_BUS_STUDIO);
    const auto sends = [this](UInt64 guid) {
        for (fwsim::Node* node : net().bus().nodes())
            if (node->guid() == guid && node->model() != nullptr) return !node->model()->transmitting().empty();
        return false;
    };
    ASSERT_TRUE(sends(kQD4) && sends(kFirstVTR08)) << "the scenario's patch left nothing sending";
    startManager();

    NSPanel* panel = controller.alertPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->headline(), "The preset \"Studio 48000\" could not be loaded. Try again?");
    EXPECT_EQ(platform::WithoutIsolation(panel->message()),
              "Insufficient isochronous channels or bus bandwidth.\nThe bus has no room left for the "
              "streams of the VTR08 (GUID 7a30080000b37e01).\nTo make room, free what other programs hold "
              "on the bus, or connect fewer devices with TarnRouta or TarnCoupla.\nThe streams other "
              "programs had left running on the QD4 and the VTR08 (GUID 7a30080000b37e01) were stopped "
              "for the load and could not be put back: connect them again with the program that "
              "made them.");
    EXPECT_FALSE(sends(kQD4));
    EXPECT_FALSE(sends(kFirstVTR08));
    EXPECT_EQ(controller.statusItem()->image(), controller.normalImage());
}

// A computer with two interfaces whose first bus another client holds 3600 units of (NoRoomTwoInterfaces.json): the
// preset the first load chooses needs 1830 units there (its VTR08 sends at S200), and 1315 are free. The failure
// says why, what the person can do about it, and which devices on the other interface the manager does not manage,
// as the notice of a first load that succeeds does. Yes tries again on a new start, which fails the same way and
// says so again; No leaves nothing connected, and "Change Sampling Rate..." then says that a rate is changed on a
// connected studio and how to connect it, which loads the preset again. Nothing takes anything of the bus.
TEST_F(OtherStudiosTest, AFirstLoadTheBusHasNoRoomForSaysWhatCanBeDoneAndNamesTheOtherInterface) {
    // IEEE 1394: 4915 units are free after a reset; the other client holds 3600 of them and channels 0 to 3.
    constexpr UInt32 kFreeUnits = 4915 - 3600;
    const std::string failure =
        "Insufficient isochronous channels or bus bandwidth.\n"
        "The bus has no room left for the streams of the VTR08.\n"
        "To make room, free what other programs hold on the bus, or connect fewer devices with TarnRouta or "
        "TarnCoupla.\n"
        "Devices on another FireWire interface are not managed: the ZK16 and the Second.";
    const std::string connectFirst =
        "The sample rate is changed on a connected studio. To connect it, choose Automatic Connection Off and then On, "
        "which loads the preset again, or connect the devices with TarnRouta or TarnCoupla.";
    for (const bool again : {true, false}) {
        SCOPED_TRACE(again ? "Yes" : "No");
        startNetwork(fwsim::SimNetwork::fromScenarioFile(TARN_NO_ROOM_TWO_INTERFACES));
        CTarnCMAppCtrl manager;
        startHolding(manager);
        ASSERT_TRUE(settle(manager));
        CTarnCMApp& core = *manager.core();
        for (int start = 0; start < (again ? 2 : 1); ++start) {
            NSPanel* panel = manager.alertPanel();
            ASSERT_NE(panel, nullptr);
            EXPECT_EQ(panel->headline(), "The preset \"Studio 48000\" could not be loaded. Try again?");
            EXPECT_EQ(platform::WithoutIsolation(panel->message()), failure);
            EXPECT_EQ(net().irm().bandwidthAvailable(), kFreeUnits);
            EXPECT_EQ(manager.statusItem()->image(), manager.normalImage());
            panel->buttons()[again && start == 0 ? 0 : 1]->performClick();
            ASSERT_TRUE(settle(manager));
        }
        EXPECT_EQ(manager.alertPanel(), nullptr);
        ASSERT_NE(core.m_busContainer, nullptr);
        EXPECT_FALSE(core.m_busContainer->isConnected());

        NSMenu& menu = *manager.m_StatusBarMenu;
        ASSERT_TRUE(menu.performActionForItemAtIndex(menu.indexOfItem(manager.m_SamplingRateChangeMenu)));
        ASSERT_TRUE(settle(manager));
        EXPECT_EQ(core.m_fsWindow, nullptr);
        ASSERT_NE(manager.alertPanel(), nullptr);
        EXPECT_EQ(manager.alertPanel()->headline(), localizedString("String.without.Device.Failed"));
        EXPECT_EQ(platform::WithoutIsolation(manager.alertPanel()->message()), connectFirst);
        manager.alertPanel()->buttons()[0]->performClick();
        ASSERT_TRUE(settle(manager));
        EXPECT_EQ(net().irm().bandwidthAvailable(), kFreeUnits);
        EXPECT_FALSE(core.m_busContainer->isConnected());
        EXPECT_TRUE(handedOffConnections().empty());

        // As the refusal says, Automatic Connection Off and then On loads the preset again: the bus has no more room
        // than before, and the start says so as the first one did.
        ASSERT_TRUE(menu.performActionForItemAtIndex(menu.indexOfItem(manager.m_StatusAutoConnectOff)));
        ASSERT_TRUE(settle(manager));
        EXPECT_EQ(core.m_busContainer, nullptr);
        ASSERT_TRUE(menu.performActionForItemAtIndex(menu.indexOfItem(manager.m_StatusAutoConnectOn)));
        ASSERT_TRUE(runUntil(core, [&manager] { return manager.alertPanel() != nullptr; }));
        ASSERT_TRUE(settle(manager));
        EXPECT_EQ(manager.alertPanel()->headline(), "The preset \"Studio 48000\" could not be loaded. Try again?");
        EXPECT_EQ(platform::WithoutIsolation(manager.alertPanel()->message()), failure);
        manager.alertPanel()->buttons()[1]->performClick();
        ASSERT_TRUE(settle(manager));
        EXPECT_EQ(net().irm().bandwidthAvailable(), kFreeUnits);
        // The journal keeps each alert on a line of its own, its lines joined by " / ".
        const std::string journal = told();
        EXPECT_NE(journal.find(std::regex_replace(failure, std::regex("\n"), " / ")), std::string::npos) << journal;
        EXPECT_NE(journal.find(connectFirst), std::string::npos) << journal;
        NSApp->setDelegate(nullptr);
        closeNetwork();
    }
}

// Which preset a rate change loads is the enabler's pairing alone. On the trial studio at 96 kHz the only preset
// is one whose devices pair with none of the network's (its targets' model names are theirs, its model ids are
// not), or one the enabler cannot read: neither is loaded, the note says why beforehand, and the change is refused
// with that reason, nothing changed.
TEST_F(OtherStudiosTest, APresetThatHoldsNoDeviceOrCannotBeReadIsNotLoadedAndTheReasonIsSaid) {
    const std::string preset96 = std::string(kPresets) + "Studio 96000.tnx";
    struct Case {
        const char* what;
        std::string preset;  // the text of "Studio 96000.tnx"
        std::string note;
        std::string refusal;
    };
    const std::string other = std::regex_replace(fileText(hostPath(preset96)), std::regex("modelID=\"[0-9]+\""),
                                                 "modelID=\"999\"");
    const Case cases[] = {
        {"its devices pair with none", other,
         "No preset at 96 kHz connects the computer to a device on the network that can run at that rate: the "
         "sample rate cannot be changed to it.",
         "The sample rate cannot be changed: no preset at that rate connects the computer to a device on the network "
         "that can run at it. Nothing was changed."},
        {"not a configuration",
         "<Mixer><IEEE1394Device vendor=\"Velmor\" model=\"QD4\" vendorID=\"5013013\" modelID=\"212\">"
         "<NodeControlPlugProfile profileSampleRate=\"96000\"/></IEEE1394Device></Mixer>\n",
         "The preset \"Studio 96000\" for 96 kHz cannot be read: the sample rate cannot be changed to it.",
         "The sample rate cannot be changed: the preset \"Studio 96000\" for that rate cannot be read. Nothing was "
         "changed."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(preset96, c.preset);
        CTarnCMAppCtrl manager;
        ASSERT_NO_FATAL_FAILURE(startOnTheTrialStudio(manager));
        CTarnCMApp& core = *manager.core();
        ASSERT_TRUE(core.m_busContainer->isConnected());
        const std::map<UInt64, UInt32> ratesBefore = tarn_test::ratesOnTheDevices(net());

        WindowRef window = chooseRate(manager, 3);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(noteOf(window), c.note);
        click(window, "appy");
        ASSERT_TRUE(settle(manager));
        ASSERT_NE(manager.alertPanel(), nullptr);
        EXPECT_EQ(manager.alertPanel()->headline(), c.refusal);
        manager.alertPanel()->buttons()[0]->performClick();
        click(window, "cancel");
        ASSERT_TRUE(settle(manager));
        EXPECT_TRUE(core.m_busContainer->isConnected());
        EXPECT_EQ(tarn_test::ratesOnTheDevices(net()), ratesBefore);
        EXPECT_EQ(saved("SamplingRate"), "48000");
        NSApp->setDelegate(nullptr);
        closeNetwork();
    }
}

}  // namespace
