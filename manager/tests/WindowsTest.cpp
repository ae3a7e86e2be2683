// The connection manager's sample-rate, notice and question windows as a person uses them: the controls of the
// interface file pressed and chosen, what the core does with each command, and what reaches the preferences.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QWidget>
#include <filesystem>
#include <memory>
#include <string>

#include "CTarnCMApp.h"
#include "CTarnCMConfirmWindow.h"
#include "CTarnCMDeterWindow.h"
#include "CTarnCMFSWindow.h"
#include "CTarnCMPBWindow.h"
#include "CTarnPreference.h"
#include "DialogNib.h"
#include "ManagerTestEnvironment.h"
#include "NSUserDefaults.h"
#include "SeamCore.h"

namespace {

// Holds one core made by the seam, which stands in for the bus container, the choice of a preset
// and the worker. Tests act through the window's controls or the core's own calls, then turn the
// run loop with SeamCore::run so that delayed checks come due.
class WindowsTest : public ManagerTestEnvironment {
protected:
    WindowsTest() : core(seam.make()) {}
    // What the seam still holds is let go before the core is deleted, and the core goes while the
    // seam is still there.
    ~WindowsTest() override {
        seam.releaseHeld();
        core.reset();
    }

    // A container whose streaming driver is connected, past its first check.
    void connect() {
        // Has to be set before the container is made and checked; a container made without it
        // counts as not connected, which the refusal tests rely on.
        seam.connected = true;
        core->CreateBusContainer(false);
        SeamCore::run(1.5);
    }
    // Finds a control by its object name, the short name it has in the interface file. Gives null
    // both for a window without a widget and for a name that is not there.
    template <class T>
    static T* child(WindowRef window, const char* name) {
        QWidget* widget = TarnNibWidget(window);
        return widget != nullptr ? widget->findChild<T*>(name) : nullptr;
    }
    // QAbstractButton covers push buttons, check boxes and radio buttons alike. A failed ASSERT
    // leaves just this helper, not the calling test, and click() on a disabled button does
    // nothing.
    static void click(WindowRef window, const char* name) {
        auto* button = child<QAbstractButton>(window, name);
        ASSERT_NE(button, nullptr) << name;
        button->click();
    }
    // A person picks popup item n (1-based).
    static void choose(WindowRef window, int item) {
        auto* popup = child<QComboBox>(window, "ppbt");
        ASSERT_NE(popup, nullptr);
        // Qt sends activated only when a person chooses, not on setCurrentIndex, so the signal is
        // emitted by hand. Item 4 is index 3 here.
        popup->setCurrentIndex(item - 1);
        emit popup->activated(item - 1);
    }
    // Null once the core has closed the window, so tests call this afresh instead of keeping the
    // reference across a close.
    WindowRef rateWindow() const { return core->m_fsWindow != nullptr ? core->m_fsWindow->window() : nullptr; }
    // Needs the rate window to be open: the button found is used without a check.
    bool applyEnabled() const { return child<QPushButton>(rateWindow(), "appy")->isEnabled(); }

    // Declared before the core because the constructor makes the core from it.
    SeamCore seam;
    std::unique_ptr<CTarnCMApp> core;
};

// ---- Sample rate ----

struct OpeningRateCase {
    const char* name;
    unsigned long rate;
    // The popup item shown, counted from 1: 44100, 48000, 88200 and 96000 are items 1 to 4.
    int selected;
    // The item that counts as applied, or 0 when the rate is none of the popup's.
    int applied;
};

class RateWindowOpening : public WindowsTest, public testing::WithParamInterface<OpeningRateCase> {};

TEST_P(RateWindowOpening, SelectsTheRateWithApplyDisabled) {
    const OpeningRateCase& c = GetParam();
    connect();
    // Set after connecting, so that it replaces the rate the core took from the preferences.
    core->m_sampleRate = c.rate;
    core->OpenFSWindow();
    ASSERT_NE(core->m_fsWindow, nullptr);
    EXPECT_FALSE(core->alertPending());
    QWidget* widget = TarnNibWidget(rateWindow());
    EXPECT_EQ(widget->objectName(), "FSDialog");
    EXPECT_TRUE(widget->isVisible());
    EXPECT_EQ(child<QComboBox>(rateWindow(), "ppbt")->currentIndex() + 1, c.selected);
    EXPECT_EQ(core->m_fsWindow->appliedIndex(), c.applied);
    EXPECT_FALSE(applyEnabled());
    EXPECT_FALSE(core->m_closeFSWindow);
    // Opening it again shows the same window.
    CTarnCMFSWindow* first = core->m_fsWindow;
    core->OpenFSWindow();
    EXPECT_EQ(core->m_fsWindow, first);
    EXPECT_EQ(TarnNibWindowCount(), 1);
}

// 192000 is not in the popup: item 2, 48 kHz, is shown while the applied index is 0. Apply stays
// disabled even then, although the two differ, because nobody has chosen anything yet.
INSTANTIATE_TEST_SUITE_P(Rates, RateWindowOpening,
                         testing::Values(OpeningRateCase{"Table44100", 44100, 1, 1},
                                         OpeningRateCase{"Table96000", 96000, 4, 4},
                                         OpeningRateCase{"NotInTheTable192000", 192000, 2, 0}),
                         [](const testing::TestParamInfo<OpeningRateCase>& p) { return std::string(p.param.name); });

struct RefusalCase {
    const char* name;
    // 0 when no other program is known to have changed the connections; 1 and 2 tell which one
    // did. Either of those gives code 1025 and alert kind 6, while 0 gives 1023 and kind 8.
    int otherApp;
    int code;
    int kind;
};

class RateWindowRefused : public WindowsTest, public testing::WithParamInterface<RefusalCase> {};

TEST_P(RateWindowRefused, WhileNotConnectedNoWindowButAnAlert) {
    const RefusalCase& c = GetParam();
    // seam.connected is left as it was, so the check during the run finds no connection.
    core->CreateBusContainer(false);  // not connected
    SeamCore::run(1.5);
    core->m_otherApp = c.otherApp;
    core->OpenFSWindow();
    EXPECT_EQ(core->m_fsWindow, nullptr);
    EXPECT_EQ(TarnNibWindowCount(), 0);
    EXPECT_TRUE(core->alertPending());
    EXPECT_EQ(core->alertCode(), c.code);
    EXPECT_EQ(core->alertKind(), c.kind);
    EXPECT_FALSE(core->errorMessage().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, RateWindowRefused,
                         testing::Values(RefusalCase{"NotConnected", 0, 1023, 8},
                                         RefusalCase{"PatchbayChangedTheConnections", 1, 1025, 6},
                                         RefusalCase{"MenuApplicationChangedTheConnections", 2, 1025, 6}),
                         [](const testing::TestParamInfo<RefusalCase>& p) { return std::string(p.param.name); });

TEST_F(WindowsTest, OkOnTheAppliedRateClosesAndChecksWithoutReloading) {
    connect();
    core->m_sampleRate = 48000;
    core->OpenFSWindow();
    // Counts how often a preset is picked; it is cleared here so that picks made while connecting
    // do not count.
    seam.chosen = 0;
    click(rateWindow(), "ok");
    EXPECT_EQ(core->m_fsWindow, nullptr);
    EXPECT_EQ(TarnNibWindowCount(), 0);
    // One check is pending after the close. It comes due within the next 1.1 s, brings the count
    // back to 0 and, as the network is connected, picks and loads nothing.
    EXPECT_EQ(core->m_busChangeCount, 1);
    SeamCore::run(1.1);
    EXPECT_EQ(core->m_busChangeCount, 0);
    EXPECT_EQ(seam.chosen, 0);
    EXPECT_TRUE(seam.container->loads.empty());
    EXPECT_FALSE(core->alertPending());
}

TEST_F(WindowsTest, CancelAndTheCloseBoxCloseAndCheck) {
    connect();
    for (bool closeBox : {false, true}) {
        core->OpenFSWindow();
        // Leaves an unapplied choice of 96 kHz in the window, so that closing has something to
        // discard.
        choose(rateWindow(), 4);
        if (closeBox) TarnNibWidget(rateWindow())->close();
        else click(rateWindow(), "cancel");
        EXPECT_EQ(core->m_fsWindow, nullptr) << closeBox;
        EXPECT_EQ(core->m_busChangeCount, 1) << closeBox;
        // Lets the pending check run out, or the next round would find a count of 2 instead of 1.
        SeamCore::run(1.1);
    }
    EXPECT_EQ(core->m_sampleRate, 48000u);  // the preferences' rate: nothing was applied
    EXPECT_TRUE(seam.container->loads.empty());
}

TEST_F(WindowsTest, ApplyReloadsEveryTimeAndTheEndMarksTheRateApplied) {
    connect();
    core->m_sampleRate = 48000;
    core->OpenFSWindow();
    choose(rateWindow(), 4);
    EXPECT_TRUE(applyEnabled());
    choose(rateWindow(), 2);
    EXPECT_FALSE(applyEnabled());  // back on the applied rate
    choose(rateWindow(), 4);
    // From here each press of Apply picks a preset once, and the check that reloads picks once
    // more: 1 and 2 after the two presses, 3 after the run.
    seam.chosen = 0;
    click(rateWindow(), "appy");
    // The rate changes at the press itself; the load follows from the delayed check.
    EXPECT_EQ(core->m_sampleRate, 96000u);
    EXPECT_EQ(core->m_nextAction, 3);
    EXPECT_EQ(core->m_busChangeCount, 1);
    ASSERT_NE(core->m_pbWindow, nullptr);  // "changing the sample rate"
    EXPECT_TRUE(core->m_presetName.empty());
    // Apply does not compare with the rate applied: pressed again, it asks again.
    EXPECT_TRUE(applyEnabled());
    click(rateWindow(), "appy");
    EXPECT_EQ(seam.chosen, 2);
    EXPECT_EQ(core->m_busChangeCount, 2);
    SeamCore::run(1.01);  // the first check gives way to the second, which reloads
    EXPECT_EQ(seam.chosen, 3);
    // The load stays on the worker until the test ends it, and its result is handled in the run
    // that follows. Two presses lead to a single load.
    ASSERT_TRUE(seam.endWorker(*core));
    EXPECT_EQ(seam.container->loads, std::vector<std::string>{"/presets/Studio.tnx"});
    SeamCore::run(5.0);
    EXPECT_EQ(core->m_pbWindow, nullptr);
    ASSERT_NE(core->m_fsWindow, nullptr);  // Apply keeps the window
    EXPECT_EQ(core->m_fsWindow->appliedIndex(), 4);
    EXPECT_FALSE(applyEnabled());
    EXPECT_EQ(getSampleRateFromPreference(), 96000u);
}

// OK with a new rate cannot close the window at once: it sets m_closeFSWindow, and the end of the
// load closes it.
TEST_F(WindowsTest, OkWithAChangeReloadsAndClosesWhenTheLoadEnds) {
    connect();
    core->OpenFSWindow();
    choose(rateWindow(), 3);
    click(rateWindow(), "ok");
    EXPECT_TRUE(core->m_closeFSWindow);
    EXPECT_EQ(core->m_sampleRate, 88200u);
    // OK leaves two checks pending where Apply leaves one; the 2.1 s run lets both pass, and the
    // load is then on the worker.
    EXPECT_EQ(core->m_busChangeCount, 2);
    SeamCore::run(2.1);
    ASSERT_TRUE(seam.endWorker(*core));
    ASSERT_NE(core->m_fsWindow, nullptr);  // open while the load runs
    SeamCore::run(5.0);
    EXPECT_EQ(core->m_fsWindow, nullptr);
    EXPECT_EQ(TarnNibWindowCount(), 0);
    EXPECT_FALSE(core->alertPending());
}

// A rate no preset fits is refused before anything changes, with its reason: while the studio is connected, that no
// preset at the rate holds a device of it; acknowledging that leaves the container and its connections as they
// are, at the rate last applied. "No device is connected" (1024) is said only when none is.
TEST_F(WindowsTest, ARateNoPresetFitsIsRefusedWithItsReasonAndNothingChanges) {
    connect();
    // Set after connect(), so that only the requests below find no fitting preset.
    seam.fits = false;
    // s_made is static and counts containers across tests, so the test compares with its value
    // here and not with a fixed number.
    const int made = CoreFakeContainer::s_made;
    for (const char* button : {"appy", "ok"}) {
        SCOPED_TRACE(button);
        core->OpenFSWindow();
        choose(rateWindow(), 4);
        click(rateWindow(), button);
        EXPECT_TRUE(core->alertPending());
        EXPECT_EQ(core->alertKind(), 11);
        EXPECT_EQ(core->alertCode(), 1034);
        EXPECT_EQ(core->m_pbWindow, nullptr);
        // A refused Apply keeps the window for another choice; a refused OK closes it.
        EXPECT_EQ(core->m_fsWindow != nullptr, std::string(button) == "appy");

        core->CloseAlertDialog(1);
        SeamCore::run(5.0);
        EXPECT_FALSE(core->alertPending());
        EXPECT_EQ(CoreFakeContainer::s_made, made);  // the same container
        EXPECT_EQ(seam.container->disconnects, 0);
        EXPECT_TRUE(seam.container->loads.empty());
        EXPECT_EQ(core->m_sampleRate, 48000u);  // the rate last applied
        // Closes the window that Apply left open, so that the OK round opens a new one.
        core->CloseFSWindow();
    }

    // The window has to be opened while the connection still stands, as OpenFSWindow refuses
    // without one; the connection is then dropped under it. The refusal changes from 1034 with
    // kind 11 to 1024 with kind 6.
    core->OpenFSWindow();
    seam.container->connected = false;  // another program took the connections meanwhile
    choose(rateWindow(), 4);
    click(rateWindow(), "appy");
    EXPECT_EQ(core->alertKind(), 6);
    EXPECT_EQ(core->alertCode(), 1024);
}

// ---- Notice ----

TEST_F(WindowsTest, NoticeOnlyUntilTickedAndItsClosingStartsTheWork) {
    // The unticked round has to come first: once the box is ticked and OK pressed, the notice does
    // not open again.
    for (bool ok : {false, true}) {
        ASSERT_TRUE(core->OpenDeterWindow()) << ok;
        CTarnCMDeterWindow* notice = core->m_deterWindow;
        ASSERT_NE(notice, nullptr);
        WindowRef window = notice->window();
        EXPECT_TRUE(TarnNibWidget(window)->isVisible());
        WindowClass windowClass = 0;
        GetWindowClass(window, &windowClass);
        EXPECT_EQ(windowClass, kUtilityWindowClass);
        // The application's own icon stands where the definition keeps a place.
        auto* icon = child<QLabel>(window, "icon");
        ASSERT_NE(icon, nullptr);
        EXPECT_FALSE(icon->pixmap().isNull());
        EXPECT_EQ(icon->geometry(), QRect(20, 20, 64, 64));
        EXPECT_TRUE(core->OpenDeterWindow());  // shown again, not made again
        EXPECT_EQ(TarnNibWindowCount(), 1);
        if (ok) {
            child<QCheckBox>(window, "chck")->setChecked(true);
            click(window, "ok");
        } else {
            TarnNibWidget(window)->close();
        }
        EXPECT_EQ(core->m_deterWindow, nullptr);
        // Closing the notice either way makes the bus container; the tick decides only whether
        // DeterCheck is saved.
        ASSERT_NE(core->m_busContainer, nullptr) << ok;  // the start
        EXPECT_EQ(saved("DeterCheck"), ok ? "YES" : "(none)");
        // Puts the core back to having no container, so that the check above proves the start anew
        // in the second round.
        seam.releaseHeld();
        core->DeleteBusContainer();
    }
    EXPECT_FALSE(core->OpenDeterWindow());
    EXPECT_EQ(core->m_deterWindow, nullptr);
}

struct TitleCase {
    const char* name;
    const char* file;  // null: no file
    const char* title;
};

class NoticeTitle : public WindowsTest, public testing::WithParamInterface<TitleCase> {};

// Each case puts its own file, or none, in place before the notice opens, because the title is set
// from it on opening.
TEST_P(NoticeTitle, FollowsTheApplicationConfigurationsVersion) {
    const TitleCase& c = GetParam();
    const std::string path = "/Library/Application Support/Tarn/AppConfig/ApplicationProperties.tnp";
    // Clears away a file that is already there, so that the case without one really has none.
    std::filesystem::remove(hostPath(path));
    if (c.file != nullptr) writeFile(path, c.file);
    ASSERT_TRUE(core->OpenDeterWindow());
    EXPECT_EQ(TarnNibWidget(core->m_deterWindow->window())->windowTitle().toStdString(), c.title);
    core->m_deterWindow->SetWindowTitle();  // the same again
    EXPECT_EQ(TarnNibWidget(core->m_deterWindow->window())->windowTitle().toStdString(), c.title);
}

INSTANTIATE_TEST_SUITE_P(
    Files, NoticeTitle,
    testing::Values(TitleCase{"Omnex", "<ApplicationProperties><Version>1.0.0</Version></ApplicationProperties>",
                              "Velmor Omnex Driver"},
                    TitleCase{"Later", "<ApplicationProperties><Version>1.0.1</Version></ApplicationProperties>",
                              "Tarn Connection Manager"},
                    TitleCase{"Nested", "<a><b><Version>1.0.0</Version></b><Version>2.1.0</Version></a>",
                              "Tarn Connection Manager"},
                    TitleCase{"NoVersion", "<ApplicationProperties/>", "Tarn Connection Manager"},
                    TitleCase{"NoFile", nullptr, "Welcome to Tarn"},
                    TitleCase{"NotXml", "<Version>1.0.0", "Welcome to Tarn"}),
    [](const testing::TestParamInfo<TitleCase>& p) { return std::string(p.param.name); });

// The characters at 0, 2 and 4 are the hundreds, tens and units, and one that is missing or no
// digit counts as 0: "1.2" gives 100 + 20 + 0 = 120. What stands between them is not looked at, so
// "9a9b9" gives 999.
TEST(NoticeVersion, DigitsAtZeroTwoAndFour) {
    const std::pair<const char*, int> cases[] = {{"1.0.0", 100}, {"2.3.4", 234}, {"1", 100}, {"1.2", 120},
                                                 {"x.y.z", 0},   {"", 0},        {"9a9b9", 999}};
    for (const auto& [text, number] : cases) EXPECT_EQ(versionNumber(text), number) << text;
}

// ---- Question ----

TEST_F(WindowsTest, QuestionOkKeepsTheAnswerAndStopsAsking) {
    struct Case {
        const char* radio;
        // AutoStart as saved after OK: YES for rdi0 alone, NO for the other two.
        const char* autoStart;
    };
    for (const Case& c : {Case{"rdi1", "NO"}, Case{"rdi2", "NO"}, Case{"rdi0", "YES"}}) {
        // The previous round's OK saved ConfirmCheck, which would keep the question from opening
        // again.
        CTarnPreference::sharedPreference()->setConfirmCheck(0);
        ASSERT_TRUE(core->OpenConfirmWindow()) << c.radio;
        EXPECT_FALSE(core->OpenConfirmWindow());  // one at a time
        WindowRef window = core->m_confirmWindow->window();
        EXPECT_TRUE(child<QRadioButton>(window, "rdi0")->isChecked());
        // Moves the selection off rdi0, the one set at the start, so that the rdi0 case has to
        // bring it back.
        click(window, "rdi2");
        click(window, c.radio);
        for (const char* radio : {"rdi0", "rdi1", "rdi2"}) {
            EXPECT_EQ(child<QRadioButton>(window, radio)->isChecked(), std::string(radio) == c.radio);
        }
        EXPECT_EQ(core->m_confirmWindow->GetCheckValue(), std::string(c.radio) == "rdi0");
        click(window, "ok");
        EXPECT_EQ(core->m_confirmWindow, nullptr);
        EXPECT_EQ(saved("AutoStart"), c.autoStart) << c.radio;
        EXPECT_EQ(saved("ConfirmCheck"), "YES");
        EXPECT_EQ(core->m_busContainer, nullptr);  // answering starts nothing by itself
    }
    EXPECT_FALSE(core->OpenConfirmWindow());
}

TEST_F(WindowsTest, TheQuestionsCloseBoxChangesNoPreference) {
    ASSERT_TRUE(core->OpenConfirmWindow());
    // OK would now save AutoStart as NO, so the missing value below shows that the close box drops
    // the answer.
    click(core->m_confirmWindow->window(), "rdi1");
    TarnNibWidget(core->m_confirmWindow->window())->close();
    EXPECT_EQ(core->m_confirmWindow, nullptr);
    EXPECT_EQ(TarnNibWindowCount(), 0);
    EXPECT_EQ(saved("AutoStart"), "(none)");
    EXPECT_EQ(saved("ConfirmCheck"), "(none)");
    freshPreferences();  // the next start asks again
    EXPECT_TRUE(core->OpenConfirmWindow());
}

TEST_F(WindowsTest, WindowsThatCannotBeMadeRaiseAnAlert) {
    // An interface file without the definitions.
    const std::string nib = hostPath(std::string(kApplication) + "/Contents/Resources/Dialog.nib");
    std::filesystem::remove_all(nib);
    std::filesystem::create_directory(nib);
    EXPECT_FALSE(core->OpenDeterWindow());
    EXPECT_EQ(core->alertKind(), 1);
    EXPECT_EQ(core->alertCode(), 1);
    // Cleared by hand, so that the pending alert seen next can only come from the question.
    core->loadState().alertPending = false;
    EXPECT_FALSE(core->OpenConfirmWindow());
    EXPECT_TRUE(core->alertPending());
    // Without a connection OpenFSWindow would refuse with 1023 before trying to make the window;
    // connected, it gets that far and reports 1001, the code for an unknown error.
    connect();
    core->OpenFSWindow();
    EXPECT_EQ(core->alertKind(), 6);
    EXPECT_EQ(core->alertCode(), 1001);
    EXPECT_EQ(TarnNibWindowCount(), 0);
}

}  // namespace
