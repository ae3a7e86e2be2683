#include <QDialog>

#include <gtest/gtest.h>

#include "AlertPanelChoice.h"
#include "CFRunLoop.h"
#include "Answerer.h"
#include "CTarnAlertPanel.h"
#include "CTarnPreference.h"
#include "LocalizedText.h"
#include "ManagerTestEnvironment.h"
#include "NSApplication.h"
#include "NSPanel.h"
#include "PlatformClock.h"

namespace {

class AlertPanelTest : public ManagerTestEnvironment {};

struct AlertCase {
    int kind;
    int code;
    const char* titleKey;
    std::vector<std::string> buttonKeys;
    const char* title;    // as the staged string table gives it, the preset chosen being "Studio 48000"
    const char* message;  // the same; empty for none; what the core says beside it (a notice, why a load failed)
                          // is "The detail."
};

const std::vector<std::string> kOK = {"String.OK"};
const std::vector<std::string> kYesNo = {"String.Yes", "String.No"};
const char* const kHeld =
    "Another program holds the FireWire network: the computer's audio and MIDI streams are open in it. Quit that "
    "program first.";

TEST_F(AlertPanelTest, KindAndCodeChooseTheTitleTheArgumentsAndTheButtons) {
    const AlertCase cases[] = {
        // A load that failed names the preset by its name and says why.
        {4, 1001, "String.Connection.Failed", kYesNo, "The preset \"Studio 48000\" could not be loaded. Try again?",
         "The detail."},
        {4, 1005, "String.Connection.Failed", kYesNo, "The preset \"Studio 48000\" could not be loaded. Try again?",
         "The detail."},
        {6, 1005, "String.Bandwidth.Failed", kOK,
         "The sample rate could not be changed: the FireWire bus has too little bandwidth.", "The detail."},
        {6, 1024, "String.without.Device.Failed", kOK,
         "The sample rate cannot be changed while no device is connected.", ""},
        {6, 1025, "String.with.Other.App.Failed", kOK,
         "The sample rate cannot be changed because another application changed the connections.", ""},
        {6, 1022, "String.after.Chang.SR.Failed", kOK,
         "The devices could not be connected at the new sample rate. The previous rate is restored.", "The detail."},
        {6, 1, "String.after.Chang.SR.Failed", kOK,
         "The devices could not be connected at the new sample rate. The previous rate is restored.", "The detail."},
        // A change refused while the studio is connected says why, and that nothing changed.
        {11, 1034, "String.Rate.No.Preset.Failed", kOK,
         "The sample rate cannot be changed: no preset at that rate connects the computer to a device on the network "
         "that can run at it. Nothing was changed.", ""},
        {11, 1035, "String.Rate.Preset.Unreadable.Failed", kOK,
         "The sample rate cannot be changed: the preset \"Studio 48000\" for that rate cannot be read. Nothing was "
         "changed.", ""},
        // Refused because nothing is connected: the message says how the studio gets connected.
        {8, 1023, "String.without.Device.Failed", kOK,
         "The sample rate cannot be changed while no device is connected.",
         "The sample rate is changed on a connected studio. To connect it, choose Automatic Connection Off and then "
         "On, which loads the preset again, or connect the devices with TarnRouta or TarnCoupla."},
        {9, 1, "String.SR.Restore.Failed", kOK, "The previous sample rate could not be restored.", ""},
        {2, 1027, "String.App.Coupla.Failed", kOK, "TarnCoupla cannot be started while TarnRouta is running.", ""},
        {2, 1028, "String.App.Routa.Failed", kOK, "TarnRouta cannot be started while TarnCoupla is running.", ""},
        {2, 1029, "String.App.CM.Failed", kOK,
         "Automatic connection cannot be switched on while TarnRouta is running. Quit TarnRouta first.", ""},
        {2, 1030, "String.App.CM.Failed", kOK,
         "Automatic connection cannot be switched on while TarnCoupla is running. Quit TarnCoupla first.", ""},
        {2, 1, "String.Unknown", kOK, "An unexpected error occurred.", ""},
        {2, 1001, "String.AppEnd", kOK, "Tarn Connection Manager cannot work with the FireWire network and will quit.",
         ""},
        // Another program holds the network: the title says what failed, the message why, whatever the kind.
        {2, 1026, "String.AppEnd", kOK, "Tarn Connection Manager cannot work with the FireWire network and will quit.",
         kHeld},
        {1, 1026, "String.Unknown", kOK, "An unexpected error occurred.", kHeld},
        // The network is gone (its studio ended, or it fell silent during a load): the same, with what the core says
        // of it (that it is gone, or what the load had done and left sending).
        {2, 1033, "String.AppEnd", kOK, "Tarn Connection Manager cannot work with the FireWire network and will quit.",
         "The detail."},
        {1, 1, "String.Unknown", kOK, "An unexpected error occurred.", ""},
        {0, 0, "String.Unknown", kOK, "An unexpected error occurred.", ""},
        {7, 1024, "String.Unknown", kOK, "An unexpected error occurred.", ""},
        // Notices: what the restored preset leaves out, told by the core; that no preset fits, and what to do, as
        // the core tells it (with what it has to add).
        {10, 1031, "String.Preset.Partial", kOK, "The preset restored does not hold every device on the network.",
         "The detail."},
        {10, 1032, "String.No.Preset", kOK, "No preset fits the devices on the network: nothing was connected.",
         "The detail."},
        {10, 1, "String.Unknown", kOK, "An unexpected error occurred.", ""},
    };
    for (const AlertCase& c : cases) {
        const AlertPanelChoice choice = chooseAlertPanel(c.kind, c.code);
        EXPECT_EQ(choice.titleKey, c.titleKey) << c.kind << "/" << c.code;
        EXPECT_EQ(choice.buttonKeys, c.buttonKeys) << c.kind << "/" << c.code;

        NSPanel* panel = createAlertPanel(c.kind, c.code, "Studio 48000", "The detail.");
        EXPECT_EQ(panel->headline(), c.title) << c.kind << "/" << c.code;
        EXPECT_EQ(panel->message(), c.message) << c.kind << "/" << c.code;
        EXPECT_EQ(panel->title(), "Tarn Connection Manager");
        EXPECT_TRUE(panel->isFloatingPanel());
        EXPECT_FALSE(panel->isVisible());  // the controller shows it once its buttons are connected
        ASSERT_EQ(panel->buttons().size(), c.buttonKeys.size());
        for (std::size_t i = 0; i < c.buttonKeys.size(); ++i)
            EXPECT_EQ(panel->buttons()[i]->title(), localizedString(c.buttonKeys[i]));
        NSReleaseAlertPanel(panel);
    }
}

// Where the core gives no detail of a network that is gone, the panel says that much.
TEST_F(AlertPanelTest, ANetworkGoneWithoutDetailIsSaidToBeGone) {
    NSPanel* panel = createAlertPanel(2, 1033, "Studio 48000", "");
    EXPECT_EQ(panel->message(), "The simulated FireWire network is gone.");
    NSReleaseAlertPanel(panel);
}

TEST_F(AlertPanelTest, ModalKindsAskWithMarksReplacedAndAnswerTheButton) {
    struct Case { int kind; platform::AlertIcon icon; int queued; int expected; };
    const Case cases[] = {{2, platform::AlertIcon::Note, 0, NSAlertDefaultReturn},
                          {3, platform::AlertIcon::Stop, 1, NSAlertAlternateReturn},
                          {0, platform::AlertIcon::Note, 2, NSAlertOtherReturn}};
    for (const Case& c : cases) {
        platform::answerer::reset();
        platform::answerer::queue(platform::Answer::button(c.queued));
        EXPECT_EQ(CTarnAlertPanel::sharedAlertPanel()->myAlertPanel(c.kind, "Title # and #", "String.OK",
                                                                    "Message #", "Inserted", "String.Yes",
                                                                    "String.No", "String.OK"),
                  c.expected);
        ASSERT_EQ(platform::answerer::asked().size(), 1u);
        const platform::Question& asked = platform::answerer::asked().front();
        EXPECT_EQ(asked.text, "Title OK and OK");
        EXPECT_EQ(asked.detail, "Message Inserted");
        EXPECT_EQ(asked.icon, c.icon);
        ASSERT_EQ(asked.choices.size(), 3u);
        EXPECT_EQ(asked.choices[0].text, "Yes");
        EXPECT_EQ(asked.choices[1].text, "No");
    }
}

TEST_F(AlertPanelTest, TheEndPanelIsNonModalAndItsButtonEndsTheApplication) {
    NSApplication* app = NSApplication::sharedApplication();
    app->reset();
    CTarnAlertPanel* alerts = CTarnAlertPanel::sharedAlertPanel();
    EXPECT_EQ(alerts->myAlertPanel(1, "String.AppEnd", "", "", "", "String.OK", "", ""), NSAlertDefaultReturn);
    EXPECT_TRUE(platform::answerer::asked().empty());
    NSPanel* panel = alerts->floatingPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(panel->isFloatingPanel());
    EXPECT_EQ(panel->title(), "Tarn Manager");
    EXPECT_EQ(panel->headline(), localizedString("String.AppEnd"));
    ASSERT_EQ(panel->buttons().size(), 1u);
    EXPECT_EQ(panel->buttons()[0]->title(), "OK");
    EXPECT_EQ(app->terminateCount(), 0);
    platform::VirtualTimeScope virtualTime;
    panel->buttons()[0]->performClick();
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.01, false);  // it ends on the next turn of the run loop
    EXPECT_EQ(app->terminateCount(), 1);
    EXPECT_EQ(app->exitStatus(), kCannotWorkExitStatus);  // it could not work: whoever started it learns so
    app->reset();
}

TEST(FormatText, OnlyStringPlaceholdersAreFilledAndNothingElseIsInterpreted) {
    struct Case { const char* format; std::vector<std::string> arguments; const char* expected; };
    const Case cases[] = {
        {"Load %s?", {"Studio"}, "Load Studio?"},
        {"%@ and %@", {"Routa", "Coupla"}, "Routa and Coupla"},
        {"%2$@ before %1$@", {"one", "two"}, "two before one"},
        {"100%% of %s", {"it"}, "100% of it"},
        {"%d %n %x stay", {"unused"}, "%d %n %x stay"},
        {"%s and %s", {"only"}, "only and "},
        {"trailing %", {}, "trailing %"},
    };
    for (const Case& c : cases) EXPECT_EQ(formatText(c.format, c.arguments), c.expected) << c.format;
    EXPECT_EQ(replaceMarks("# of #", "ten"), "ten of ten");
}

}  // namespace
