// TarnManager on the built-in studio as a new user meets it: the first start asks the question, shows the notice,
// restores the preset that fits the studio with the progress window, and the sample-rate window changes the rate
// through a preset. The real core and bus container; virtual time; nothing is launched.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QWidget>
#include <cstdlib>
#include <string>
#include <vector>

#include "Answerer.h"
#include "BidiIsolation.h"
#include "CFRunLoop.h"
#include "CTarnCMApp.h"
#include "CTarnCMAppCtrl.h"
#include "CTarnCMBusContainer.h"
#include "CTarnCMConfirmWindow.h"
#include "CTarnCMDeterWindow.h"
#include "CTarnCMFSWindow.h"
#include "CTarnPreference.h"
#include "ETarnException.h"
#include "FileText.h"
#include "LocalizedText.h"
#include "NSApplication.h"
#include "NSImage.h"
#include "NSPanel.h"
#include "NSStatusBar.h"
#include "NSUserDefaults.h"
#include "NSWorkspace.h"
#include "SimulatedStudioFixture.h"
#include "StudioControllerFixture.h"
#include "TestMainBundle.h"
#include "fwsim/kernel/StreamDeviceRecords.h"

namespace {

using StudioControllerTest = StudioControllerFixture;

TEST_F(StudioControllerTest, FirstStartAsksRestoresTheFittingPresetAndChangesTheRate) {
    const std::string journal = home() + "/alerts.log";
    setenv("TARN_ALERT_JOURNAL", journal.c_str(), 1);
    startNetwork(fwsim::SimNetwork::defaultStudio());
    CTarnCMAppCtrl controller;
    NSApp->setDelegate(&controller);
    controller.awakeFromNib();
    ASSERT_NE(controller.core(), nullptr) << "the core did not start on the studio";
    CTarnCMApp& core = *controller.core();

    run(0.6);  // the first tick asks
    ASSERT_NE(core.m_confirmWindow, nullptr);
    // The question and its answers are in the journal, as every question asked is, under the window's title.
    const std::string question = TarnNibWidget(core.m_confirmWindow->window())->windowTitle().toStdString() +
                                 ": Should Tarn Connection Manager connect your devices automatically whenever it "
                                 "starts? / Yes, connect automatically / No, I switch automatic connection on from "
                                 "the menu / No, I use TarnRouta or TarnCoupla instead\n";
    EXPECT_NE(fileText(journal).find("] " + question), std::string::npos) << fileText(journal);
    click(core.m_confirmWindow->window(), "ok");  // yes, connect automatically
    run(0.5);  // the decision, then the notice
    EXPECT_TRUE(controller.autoConnectOn());
    ASSERT_NE(core.m_deterWindow, nullptr);
    EXPECT_EQ(core.m_busContainer, nullptr);
    // The notice that the manager takes charge is told the same way, once.
    const std::string notice = TarnNibWidget(core.m_deterWindow->window())->windowTitle().toStdString() +
                               ": Tarn Connection Manager now takes charge of the FireWire network: it restores the "
                               "preset that fits the devices present and keeps it after every change. While it does, "
                               "start TarnRouta or TarnCoupla from its menu.\n";
    const std::string told = platform::WithoutIsolation(fileText(journal));
    EXPECT_NE(told.find("] " + notice), std::string::npos) << told;
    EXPECT_EQ(told.find(notice), told.rfind(notice)) << told;
    unsetenv("TARN_ALERT_JOURNAL");
    click(core.m_deterWindow->window(), "ok");
    ASSERT_NE(core.m_busContainer, nullptr);

    run(2.0);  // the first load, shown with its progress
    ASSERT_NE(core.m_pbWindow, nullptr);
    ASSERT_TRUE(core.waitForWorker());
    run(6.0);
    EXPECT_EQ(core.m_pbWindow, nullptr);
    EXPECT_FALSE(core.alertPending()) << core.alertKind() << " " << core.alertCode();
    EXPECT_TRUE(core.m_busContainer->isConnected());
    EXPECT_EQ(controller.statusItem()->image(), controller.connectedImage());
    const std::string presets = "/Library/Application Support/Tarn/Manager/Presets/Studio ";
    EXPECT_EQ(saved("PresetName"), presets + "48000.tnx");

    // The rate item is offered for the studio's devices; its window changes the rate through the 44.1 kHz preset.
    NSMenu& menu = *controller.m_StatusBarMenu;
    ASSERT_TRUE(menu.performActionForItemAtIndex(menu.indexOfItem(controller.m_SamplingRateChangeMenu)));
    ASSERT_NE(core.m_fsWindow, nullptr);
    WindowRef rate = core.m_fsWindow->window();
    auto* popup = TarnNibWidget(rate)->findChild<QComboBox*>("ppbt");
    ASSERT_EQ(popup->currentIndex(), 1);
    popup->setCurrentIndex(0);
    emit popup->activated(0);
    click(rate, "appy");
    ASSERT_NE(core.m_pbWindow, nullptr);  // changing the sample rate
    run(1.1);
    ASSERT_TRUE(core.waitForWorker());
    run(6.0);
    EXPECT_EQ(core.m_pbWindow, nullptr);
    EXPECT_FALSE(core.alertPending()) << core.alertKind() << " " << core.errorMessage() << " "
                                      << (controller.alertPanel() ? controller.alertPanel()->headline() : "");
    ASSERT_NE(core.m_fsWindow, nullptr);
    EXPECT_EQ(core.m_fsWindow->appliedIndex(), 1);
    EXPECT_EQ(saved("SamplingRate"), "44100");
    EXPECT_EQ(saved("PresetName"), presets + "44100.tnx");
    click(rate, "ok");  // nothing more to change: closes
    EXPECT_EQ(core.m_fsWindow, nullptr);
    run(2.0);
    EXPECT_FALSE(core.alertPending());
    EXPECT_EQ(NSApp->terminateCount(), 0);
    NSApp->setDelegate(nullptr);
}

// The core attaches its bus-reset handler to the computer's node at start-up: detaching another interface is refused
// with the enabler's 1008 and leaves it attached; detaching its own turns the notifications off.
TEST_F(StudioControllerTest, TheBusResetHandlerDetachesOnlyFromItsOwnInterface) {
    startNetwork(fwsim::SimNetwork::defaultStudio());
    CTarnCMAppCtrl controller;
    NSApp->setDelegate(&controller);
    controller.awakeFromNib();
    ASSERT_NE(controller.core(), nullptr);
    CTarnCMApp::BusResetDoneCallBackSubject& subject = controller.core()->m_busResetDoneSubject;
    const IOFireWireLibDeviceRef own = subject.m_ref;
    ASSERT_NE(own, nullptr);
    EXPECT_TRUE((*own)->NotificationIsOn(own));
    int elsewhere = 0;
    try {
        subject.unSetDeviceObject(reinterpret_cast<IOFireWireLibDeviceRef>(&elsewhere));
        ADD_FAILURE() << "detaching another interface was not refused";
    } catch (ETarnCode code) {
        EXPECT_EQ(code, 1008);
    }
    EXPECT_EQ(subject.m_ref, own);
    EXPECT_TRUE((*own)->NotificationIsOn(own));
    subject.unSetDeviceObject(own);
    EXPECT_EQ(subject.m_ref, nullptr);
    EXPECT_FALSE((*own)->NotificationIsOn(own));
    NSApp->setDelegate(nullptr);
}

// A rate the VTR08 cannot run at: the sample-rate window names it as soon as the rate is picked, the change leaves
// it out (the preset at that rate has no place for it), and the change's report names it again.
TEST_F(StudioControllerTest, ARateADeviceCannotRunAtNamesTheDeviceItLeavesOut) {
    const std::string journal = home() + "/alerts.log";
    setenv("TARN_ALERT_JOURNAL", journal.c_str(), 1);
    startNetwork(fwsim::SimNetwork::defaultStudio());
    preferAutomaticStart();
    CTarnCMAppCtrl controller;
    NSApp->setDelegate(&controller);
    controller.awakeFromNib();
    ASSERT_NE(controller.core(), nullptr);
    CTarnCMApp& core = *controller.core();
    run(2.6);  // the start and the first load
    ASSERT_TRUE(core.waitForWorker());
    run(6.0);
    ASSERT_FALSE(core.alertPending()) << core.alertKind() << " " << core.alertCode();

    NSMenu& menu = *controller.m_StatusBarMenu;
    ASSERT_TRUE(menu.performActionForItemAtIndex(menu.indexOfItem(controller.m_SamplingRateChangeMenu)));
    ASSERT_NE(core.m_fsWindow, nullptr);
    WindowRef rate = core.m_fsWindow->window();
    auto* popup = TarnNibWidget(rate)->findChild<QComboBox*>("ppbt");
    auto* note = TarnNibWidget(rate)->findChild<QLabel*>("note");
    ASSERT_NE(note, nullptr);
    // 48 kHz: the preset holds every device.
    const std::string at48 = "The change loads the preset \"Studio 48000\".";
    EXPECT_EQ(platform::WithoutIsolation(note->text().toStdString()), at48);
    const std::string preset96 = "The change loads the preset \"Studio 96000\".";
    const std::string leftOut = "At 96 kHz the VTR08 is left out: it runs at 44.1 and 48 kHz only.";
    for (int item : {3, 1, 3}) {
        popup->setCurrentIndex(item);
        emit popup->activated(item);
        EXPECT_EQ(platform::WithoutIsolation(note->text().toStdString()), item == 3 ? preset96 + "\n" + leftOut : at48)
            << item;
    }
    click(rate, "appy");
    run(1.1);
    ASSERT_TRUE(core.waitForWorker());
    run(6.0);
    EXPECT_FALSE(core.alertPending()) << core.alertKind() << " " << core.errorMessage();
    ASSERT_NE(core.m_fsWindow, nullptr);
    EXPECT_EQ(core.m_fsWindow->appliedIndex(), 4);
    EXPECT_EQ(platform::WithoutIsolation(note->text().toStdString()), preset96 + "\n" + leftOut);
    unsetenv("TARN_ALERT_JOURNAL");
    const std::string told = platform::WithoutIsolation(fileText(journal));
    EXPECT_NE(told.find("Sampling Rate: " + preset96 + " / " + leftOut), std::string::npos) << told;
    click(rate, "ok");
    NSApp->setDelegate(nullptr);
}

// A second connection manager on a studio another program holds (the computer's stream device is open there): the
// automatic start cannot make its bus container; the alert says why, and acknowledging it ends the application
// with a failure status.
TEST_F(StudioControllerTest, AStartOnANetworkAnotherProgramHoldsSaysSoAndEndsWithAFailure) {
    startNetwork(fwsim::SimNetwork::defaultStudio());
    // Another client of the network (here a bus container of its own) has the computer's stream device open.
    CTarnCMBusContainer holder;
    ASSERT_TRUE(net().streamDevice().isOpen());
    preferAutomaticStart();
    CTarnCMAppCtrl controller;
    NSApp->setDelegate(&controller);
    controller.awakeFromNib();
    ASSERT_NE(controller.core(), nullptr);

    run(1.1);  // the start, its failure, and the alert on the next tick
    EXPECT_EQ(controller.core()->m_busContainer, nullptr);
    NSPanel* panel = controller.alertPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->headline(), localizedString("String.AppEnd"));
    EXPECT_EQ(platform::WithoutIsolation(panel->message()), localizedString("String.Network.Held"));
    EXPECT_EQ(platform::WindowWithTheKeyboard(), panel->window()) << "Return would not answer the alert";
    panel->buttons()[0]->performClick();
    run(0.1);
    EXPECT_EQ(NSApp->terminateCount(), 1);
    EXPECT_EQ(NSApp->exitStatus(), kCannotWorkExitStatus);
    NSApp->setDelegate(nullptr);
}

// The computer's stream device refusing the automatic start on its own: the alert says what failed, with the status
// it answered, below the enabler's text for its code, not that another program holds the network; where the device
// would not open for another client's having it, it says that. Acknowledging it ends the application, failed.
TEST_F(StudioControllerTest, AStartTheStreamDeviceRefusesSaysWhatFailedAndEndsWithAFailure) {
    const struct {
        UInt32 selector;
        IOReturn status;
        std::string message;
    } kCases[] = {
        {fwsim::streamdevice::kOpen, kIOReturnExclusiveAccess, localizedString("String.Network.Held")},
        {fwsim::streamdevice::kOpen, kIOReturnNotReady,
         "Error whilst communicating with streaming driver.\n Restart the computer.\nThe computer's stream device "
         "could not be used: open answered 0xE00002D8."},
        {fwsim::streamdevice::kGetMacGuid, kIOReturnError,
         "Error whilst communicating with streaming driver.\n Restart the computer.\nThe computer's stream device "
         "could not be used: getMacGuid answered 0xE00002BC."},
    };
    startNetwork(fwsim::SimNetwork::defaultStudio());
    preferAutomaticStart();
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.message);
        net().streamDevice().failSelector(c.selector, c.status);
        CTarnCMAppCtrl controller;
        NSApp->setDelegate(&controller);
        controller.awakeFromNib();
        ASSERT_NE(controller.core(), nullptr);
        const int ended = NSApp->terminateCount();

        run(1.1);  // the start, its failure, and the alert on the next tick
        EXPECT_EQ(controller.core()->m_busContainer, nullptr);
        NSPanel* panel = controller.alertPanel();
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->headline(), localizedString("String.AppEnd"));
        EXPECT_EQ(platform::WithoutIsolation(panel->message()), c.message);
        panel->buttons()[0]->performClick();
        run(0.1);
        EXPECT_EQ(NSApp->terminateCount(), ended + 1);
        EXPECT_EQ(NSApp->exitStatus(), kCannotWorkExitStatus);
        NSApp->setDelegate(nullptr);
    }
}

// The studio goes while the manager has let go of the network (automatic connection off, as for the patchbay), and
// then the person takes the network back. The manager cannot take charge: it shows no notice that it does, says why
// it cannot work (the network is gone), shows itself not connected, and quits, failed, as it says it will.
TEST_F(StudioControllerTest, TakingTheNetworkBackAfterTheStudioWentSaysWhyAndQuits) {
    startNetwork(fwsim::SimNetwork::defaultStudio());
    // A person who answered the question (connect automatically) and keeps the notice.
    NSUserDefaults* defaults = NSUserDefaults::standardUserDefaults();
    defaults->setObject("YES", "AutoStart");
    defaults->setObject("NO", "DeterCheck");
    defaults->setObject("YES", "ConfirmCheck");
    CTarnPreference::resetSharedPreference();
    CTarnCMAppCtrl controller;
    NSApp->setDelegate(&controller);
    controller.awakeFromNib();
    ASSERT_NE(controller.core(), nullptr);
    CTarnCMApp& core = *controller.core();
    run(0.6);
    ASSERT_NE(core.m_deterWindow, nullptr) << "the notice of the first start";
    click(core.m_deterWindow->window(), "ok");
    run(2.6);  // the first load
    ASSERT_TRUE(core.waitForWorker());
    run(6.0);
    ASSERT_FALSE(core.alertPending()) << core.alertKind() << " " << core.alertCode();
    ASSERT_EQ(controller.statusItem()->image(), controller.connectedImage());

    NSMenu& menu = *controller.m_StatusBarMenu;
    ASSERT_TRUE(menu.performActionForItemAtIndex(menu.indexOfItem(controller.m_StatusAutoConnectOff)));
    run(2.0);
    ASSERT_EQ(core.m_busContainer, nullptr) << "the manager still holds the network";
    closeNetwork();  // the studio goes

    ASSERT_TRUE(menu.performActionForItemAtIndex(menu.indexOfItem(controller.m_StatusAutoConnectOn)));
    run(1.1);
    EXPECT_EQ(core.m_deterWindow, nullptr) << "the notice says the manager takes charge, which it cannot";
    EXPECT_EQ(core.m_busContainer, nullptr);
    NSPanel* panel = controller.alertPanel();
    ASSERT_NE(panel, nullptr) << "the manager did not say it cannot work";
    EXPECT_EQ(panel->headline(), localizedString("String.AppEnd"));
    EXPECT_EQ(platform::WithoutIsolation(panel->message()), localizedString("String.Network.Gone"));
    EXPECT_EQ(platform::WithoutIsolation(panel->message()), "The simulated FireWire network is gone.");
    EXPECT_FALSE(controller.autoConnectOn()) << "automatic connection shows on while nothing is connected";
    EXPECT_EQ(controller.statusItem()->image(), controller.normalImage()) << "the icon shows connected";
    panel->buttons()[0]->performClick();
    run(0.1);
    EXPECT_EQ(NSApp->terminateCount(), 1) << "it said it will quit";
    EXPECT_EQ(NSApp->exitStatus(), kCannotWorkExitStatus);
    NSApp->setDelegate(nullptr);
}

// The studio goes while the manager runs, as a program on the shared studio sees its daemon go: every entry it may
// watch (the controller and its nodes) hears that it was terminated, and the network is no more.
class StudioGoesTest : public StudioControllerFixture {
protected:
    // The manager on the built-in studio, connected automatically, its first load done.
    void startConnected(CTarnCMAppCtrl& controller) {
        startNetwork(fwsim::SimNetwork::defaultStudio());
        preferAutomaticStart();
        NSApp->setDelegate(&controller);
        controller.awakeFromNib();
        ASSERT_NE(controller.core(), nullptr);
        run(2.6);  // the start and the first load
        ASSERT_TRUE(controller.core()->waitForWorker());
        run(6.0);
        ASSERT_FALSE(controller.core()->alertPending()) << controller.core()->alertCode();
        ASSERT_TRUE(controller.autoConnectOn());
        ASSERT_EQ(controller.statusItem()->image(), controller.connectedImage());
    }
    void studioGoes() {
        fwsim::Registry& registry = net().network().registry();
        registry.postMessage(net().controller().entry(), kIOMessageServiceIsTerminated);
        for (fwsim::Node* node : net().bus().nodes())
            registry.postMessage(net().controller().entryOf(node->guid()), kIOMessageServiceIsTerminated);
        closeNetwork();
    }
};

// Holding the network, the manager cannot work any more: it says why, shows nothing connected while it says so,
// and quits, failed, as it says it will.
TEST_F(StudioGoesTest, HoldingTheNetworkTheManagerSaysWhyAndQuits) {
    CTarnCMAppCtrl controller;
    startConnected(controller);
    CTarnCMApp& core = *controller.core();
    studioGoes();
    run(1.6);  // the bus-state check a second on, and the alert on the next tick
    EXPECT_EQ(core.m_busContainer, nullptr);
    NSPanel* panel = controller.alertPanel();
    ASSERT_NE(panel, nullptr) << "the manager did not say it cannot work";
    EXPECT_EQ(panel->headline(), localizedString("String.AppEnd"));
    EXPECT_EQ(platform::WithoutIsolation(panel->message()), "The simulated FireWire network is gone.");
    EXPECT_FALSE(controller.autoConnectOn()) << "automatic connection shows on while nothing is connected";
    EXPECT_EQ(controller.statusItem()->image(), controller.normalImage()) << "the icon shows connected";
    EXPECT_EQ(NSApp->terminateCount(), 0) << "it quit before the person read why";
    panel->buttons()[0]->performClick();
    run(0.1);
    EXPECT_EQ(NSApp->terminateCount(), 1) << "it said it will quit";
    EXPECT_EQ(NSApp->exitStatus(), kCannotWorkExitStatus);
    NSApp->setDelegate(nullptr);
}

// Having let the network go (for the patchbay), the manager holds nothing the studio took with it: it says nothing
// and stays, showing nothing connected, until the person takes the network back.
TEST_F(StudioGoesTest, HavingLetTheNetworkGoTheManagerStaysShowingNothingConnected) {
    CTarnCMAppCtrl controller;
    startConnected(controller);
    CTarnCMApp& core = *controller.core();
    NSMenu& menu = *controller.m_StatusBarMenu;
    ASSERT_TRUE(menu.performActionForItemAtIndex(menu.indexOfItem(controller.m_StatusAutoConnectOff)));
    run(2.0);
    ASSERT_EQ(core.m_busContainer, nullptr);
    studioGoes();
    run(3.0);
    EXPECT_EQ(controller.alertPanel(), nullptr);
    EXPECT_EQ(core.m_busContainer, nullptr);
    EXPECT_FALSE(controller.autoConnectOn());
    EXPECT_EQ(controller.statusItem()->image(), controller.normalImage());
    EXPECT_EQ(NSApp->terminateCount(), 0);
    NSApp->setDelegate(nullptr);
}

}  // namespace
