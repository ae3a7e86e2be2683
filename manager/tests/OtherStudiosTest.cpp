// TarnManager on studios its presets were not made for: the built-in studio with two more VTR08 boards (three in
// all, two of them with nicknames), where "Studio 48000" holds only the first, and three test devices no preset
// fits. What the person is told (the alert panels, the journal), the sample-rate window's note and its size, and
// the devices' rates after a change. The real core and bus container; virtual time; nothing is launched.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "CTarnCMApp.h"
#include "CTarnCMAppCtrl.h"
#include "CTarnCMBusContainer.h"
#include "CTarnCMFSWindow.h"
#include "ITarnDevice.h"
#include "LocalizedText.h"
#include "MoreVTR08sStudio.h"
#include "NSPanel.h"
#include "StudioControllerFixture.h"

namespace {

using tarn_test::kStudioVTR08s;

class OtherStudiosTest : public StudioControllerFixture {
protected:
    OtherStudiosTest() { setenv("TARN_ALERT_JOURNAL", journal().c_str(), 1); }
    ~OtherStudiosTest() override {
        unsetenv("TARN_ALERT_JOURNAL");
        NSApp->setDelegate(nullptr);
    }
    std::string journal() const { return home() + "/alerts.log"; }
    std::string told() const {
        std::ifstream in(journal());
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    // The application started with automatic connection, its first load done.
    void startManager() {
        preferAutomaticStart();
        controller.awakeFromNib();
        NSApp->setDelegate(&controller);
        ASSERT_NE(controller.core(), nullptr);
        run(2.6);  // the start and the first load
        ASSERT_TRUE(controller.core()->waitForWorker());
        run(6.0);
    }
    // The rates the devices run at, by GUID (the computer's own aside).
    std::map<UInt64, UInt32> rates() {
        std::vector<VelmorTarn::ITarnDevice*> devices;
        controller.core()->m_busContainer->getAllDevices(devices);
        std::map<UInt64, UInt32> found;
        for (VelmorTarn::ITarnDevice* device : devices) {
            if (!device->isStreamingDriver()) found[device->getGUID()] = device->getSampleRate();
        }
        return found;
    }

    CTarnCMAppCtrl controller;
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
    EXPECT_EQ(panel->message(), notHeld);
    EXPECT_NE(told().find(localizedString("String.Preset.Partial") + " / " + notHeld), std::string::npos) << told();
    panel->buttons()[0]->performClick();
    run(1.0);
    EXPECT_FALSE(core.alertPending());
    EXPECT_EQ(controller.alertPanel(), nullptr);

    // 96 kHz: no VTR08 runs at it; the note names each board once, and the window shows all of it.
    NSMenu& menu = *controller.m_StatusBarMenu;
    ASSERT_TRUE(menu.performActionForItemAtIndex(menu.indexOfItem(controller.m_SamplingRateChangeMenu)));
    ASSERT_NE(core.m_fsWindow, nullptr);
    WindowRef window = core.m_fsWindow->window();
    auto* popup = TarnNibWidget(window)->findChild<QComboBox*>("ppbt");
    popup->setCurrentIndex(3);
    emit popup->activated(3);
    auto* note = TarnNibWidget(window)->findChild<QLabel*>("note");
    ASSERT_NE(note, nullptr);
    const std::string leftOut = "At 96 kHz the VTR08, the VTR08 \"Drums\" and the VTR08 \"Keys\" are left out: "
                                "they run at 44.1 and 48 kHz only.";
    EXPECT_EQ(note->text().toStdString(), leftOut);
    run(0.01);  // the window lays itself out again on the next turn of the event loop
    EXPECT_GE(note->height(), note->heightForWidth(note->width()));
    EXPECT_TRUE(TarnNibWidget(window)->rect().contains(note->geometry())) << note->geometry().bottom();
    for (const char* button : {"appy", "cancel", "ok"}) {
        const QPushButton* pushed = TarnNibWidget(window)->findChild<QPushButton*>(button);
        EXPECT_GT(pushed->geometry().top(), note->geometry().bottom()) << button;
        EXPECT_TRUE(TarnNibWidget(window)->rect().contains(pushed->geometry())) << button;
    }

    click(window, "appy");
    run(1.1);
    ASSERT_TRUE(core.waitForWorker());
    run(6.0);
    EXPECT_FALSE(core.alertPending()) << core.alertKind() << " " << core.alertCode();
    EXPECT_EQ(saved("PresetName"), "/Library/Application Support/Tarn/Manager/Presets/Studio 96000.tnx");
    // The boards are left out at their rate; every other device runs at the new one.
    for (const auto& [guid, rate] : rates()) {
        const bool board = guid >> 40 == kStudioVTR08s[0] >> 40;
        EXPECT_EQ(rate, board ? 48000u : 96000u) << std::hex << guid;
    }
    EXPECT_NE(told().find("Sampling Rate: " + leftOut), std::string::npos) << told();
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
    EXPECT_EQ(panel->message(), localizedString("String.No.Preset.Hint"));
    EXPECT_NE(told().find(localizedString("String.No.Preset")), std::string::npos) << told();
    panel->buttons()[0]->performClick();
    run(1.0);
    EXPECT_FALSE(core.alertPending());

    // A bus change finds no preset again: the person has been told already.
    net().resetBus();
    run(5.0);
    EXPECT_FALSE(core.alertPending());
    EXPECT_EQ(controller.alertPanel(), nullptr);
    EXPECT_FALSE(core.busy());
}

}  // namespace
