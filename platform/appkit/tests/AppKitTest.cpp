/*
 * Checks timers, the workspace, alert panels and the application object through their public
 * calls, with real Qt widgets and event loops where windows are involved. Timer tests run the main
 * run loop in virtual time, so seconds pass without waiting. The workspace launcher, the answerer
 * and the application object are shared by the whole process, so tests that change them put them
 * back for the tests that follow.
 */
#include <QCoreApplication>
#include <QDialog>
#include <QEventLoop>
#include <QFont>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include "Answerer.h"
#include "NSApplication.h"
#include "NSPanel.h"
#include "NSTimer.h"
#include "NSWorkspace.h"
#include "PlatformClock.h"

namespace {

// Runs the main run loop for a while of virtual time.
void runFor(double seconds) { CFRunLoopRunInMode(kCFRunLoopDefaultMode, seconds, false); }

TEST(Timer, RepeatingTimerFiresOnVirtualTimeUntilInvalidated) {
    platform::VirtualTimeScope virtualTime;
    // Fire times are taken relative to this reading, so the test does not depend on where the
    // virtual clock starts.
    const std::uint64_t start = platform::Clock::nowUs();
    std::vector<std::uint64_t> firedAt;
    NSTimer* timer = NSTimer::scheduledTimerWithTimeInterval(0.5, [&](NSTimer* fired) {
        firedAt.push_back(platform::Clock::nowUs() - start);
        // The third fire stops the timer from inside its own action, which is allowed because the
        // timer is freed only once it is not firing.
        if (firedAt.size() == 3) fired->invalidate();
    }, true);
    // The pointer may be used only up to the third fire: the run loop owns the timer and frees it
    // after the invalidation.
    EXPECT_TRUE(timer->isValid());
    EXPECT_DOUBLE_EQ(timer->timeInterval(), 0.5);
    // 1.2 s has room for the fires at 0.5 and 1.0 s, but not for the one at 1.5 s.
    runFor(1.2);
    EXPECT_EQ(firedAt, (std::vector<std::uint64_t>{500000, 1000000}));
    // The third fire comes at 1.5 s, 0.3 s into this run. Without the invalidation more would
    // follow at 2.0, 2.5 s and so on.
    runFor(5.0);
    EXPECT_EQ(firedAt, (std::vector<std::uint64_t>{500000, 1000000, 1500000}));
}

TEST(Timer, OneShotTimerFiresOnceAndAnInvalidatedOneNever) {
    platform::VirtualTimeScope virtualTime;
    int once = 0;
    int never = 0;
    NSTimer::scheduledTimerWithTimeInterval(1.0, [&](NSTimer*) { ++once; }, false);
    // Left alone, this timer would come due at 0.5 s and again and again within the 3 s run, so a
    // count of zero shows that invalidate took effect before the first fire.
    NSTimer* cancelled = NSTimer::scheduledTimerWithTimeInterval(0.5, [&](NSTimer*) { ++never; }, true);
    cancelled->invalidate();
    runFor(3.0);
    EXPECT_EQ(once, 1);
    EXPECT_EQ(never, 0);
}

// Stands in for the real launcher so that no program is started: it answers with a preset list and
// result and keeps the paths it was asked for.
class FakeLauncher : public NSWorkspaceLauncher {
public:
    std::vector<NSRunningApplicationInfo> launchedApplications() override { return running; }
    bool launchApplication(const std::string& macPath) override {
        // The path is noted before the result is given, so refused launches appear in the list
        // too.
        launched.push_back(macPath);
        return succeed;
    }
    std::vector<NSRunningApplicationInfo> running;
    std::vector<std::string> launched;
    bool succeed = true;
};

TEST(Workspace, AFakeLauncherAnswersInsteadOfTheProcesses) {
    FakeLauncher fake;
    fake.running = {{{"NSApplicationName", "TarnRouta"}, {"NSApplicationPath", "/Applications/TarnRouta.app"}}};
    NSWorkspace::setLauncher(&fake);
    NSWorkspace* workspace = NSWorkspace::sharedWorkspace();
    ASSERT_EQ(workspace->launchedApplications().size(), 1u);
    EXPECT_EQ(workspace->launchedApplications()[0].at("NSApplicationName"), "TarnRouta");
    EXPECT_TRUE(workspace->launchApplication("/Applications/TarnCoupla.app"));
    fake.succeed = false;
    EXPECT_FALSE(workspace->launchApplication("/Applications/TarnRouta.app"));
    EXPECT_EQ(fake.launched, (std::vector<std::string>{"/Applications/TarnCoupla.app", "/Applications/TarnRouta.app"}));
    // The workspace only borrows the launcher, so the real one has to be back before the local
    // fake is destroyed.
    NSWorkspace::setLauncher(nullptr);
}

TEST(Workspace, TheRealLauncherRefusesAFolderThatIsNoApplication) {
    // With no process running from that path, the launcher looks for a bundle and its
    // CFBundleExecutable. Lacking either, it returns false before anything is started.
    EXPECT_FALSE(NSWorkspace::sharedWorkspace()->launchApplication("/Applications/Nothing Here.app"));
}

TEST(AlertPanel, ANonModalPanelIsAWindowWhoseButtonsRunTheirActions) {
    NSPanel* panel = NSGetAlertPanel("Headline", "", "Yes", "No", "");
    ASSERT_EQ(panel->buttons().size(), 2u);
    EXPECT_EQ(panel->buttons()[0]->title(), "Yes");
    EXPECT_EQ(panel->buttons()[1]->title(), "No");
    EXPECT_TRUE(panel->buttons()[0]->widget()->isDefault());
    EXPECT_EQ(panel->headline(), "Headline");
    panel->setTitle("Tarn Connection Manager");
    panel->setFloatingPanel(true);
    panel->center();
    panel->orderFront();
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->window()->windowTitle(), "Tarn Connection Manager");
    EXPECT_FALSE(panel->window()->isModal());
    EXPECT_TRUE(panel->window()->windowFlags() & Qt::WindowStaysOnTopHint);

    std::vector<std::string> pressed;
    // The actions hold a reference to pressed, so the buttons must not be pressed once that vector
    // is gone.
    for (const auto& button : panel->buttons())
        button->setAction([&pressed](NSButton* sender) { pressed.push_back(sender->title()); });
    // One press goes through the Qt widget and the other through the NSButton, and both must reach
    // the action. Pressing the second button first makes the recorded order "No", "Yes", the
    // reverse of the layout.
    panel->buttons()[1]->widget()->click();
    panel->buttons()[0]->performClick();
    EXPECT_EQ(pressed, (std::vector<std::string>{"No", "Yes"}));
    // No close box and no Escape: only the buttons answer.
    EXPECT_FALSE(panel->window()->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(panel->window()->close());
    // QDialog calls reject when Escape is pressed, so this stands for the key. The panel must stay
    // visible and no button action may run.
    panel->window()->reject();
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(pressed.size(), 2u);
    panel->orderOut();
    EXPECT_FALSE(panel->isVisible());
    NSReleaseAlertPanel(panel);
}

// A panel's message naming "Ре́жисер" (a combining acute on a Cyrillic letter the font has no glyph of its own for)
// is shown in the font that stands the acute on its letter (platform/base/MarkPlacement.h), not over a word of the
// line above; its plain headline keeps the font's own shaping.
TEST(AlertPanel, AMessageWithACombiningMarkIsShownInTheFontThatPlacesItOnItsLetter) {
    NSPanel* panel = NSGetAlertPanel("The preset restored does not hold every device on the network.",
                                     "The preset \"Studio 48000\" was made for other devices: the KSV Device "
                                     "\"\xD0\xA0\xD0\xB5\xCC\x81\xD0\xB6\xD0\xB8\xD1\x81\xD0\xB5\xD1\x80\" is not in it.",
                                     "OK", "", "");
    // Looks a label up by its Qt object name and tells whether its font has the PreferNoShaping
    // flag. A label that is not found counts as not having it.
    const auto ownGlyphs = [&](const char* name) {
        const QLabel* label = panel->window()->findChild<QLabel*>(name);
        return label != nullptr && (label->font().styleStrategy() & QFont::PreferNoShaping) != 0;
    };
    EXPECT_TRUE(ownGlyphs("message"));
    EXPECT_FALSE(ownGlyphs("headline"));
    EXPECT_TRUE(panel->window()->findChild<QLabel*>("headline")->font().bold());
    NSReleaseAlertPanel(panel);
}

TEST(AlertPanel, ModalPanelsAskTheAnswererAndReturnTheButtonsReturnCode) {
    // The queued number is the position of the button the answerer picks: 0 the default, 1 the
    // alternate, 2 the other one. With -1 no button is picked, and the error code is expected.
    struct Case { int queued; const char* other; int expected; };
    const Case cases[] = {{0, "Other", NSAlertDefaultReturn}, {1, "Other", NSAlertAlternateReturn},
                          {2, "Other", NSAlertOtherReturn}, {-1, "Other", NSAlertErrorReturn},
                          {2, "", NSAlertErrorReturn}};
    for (const Case& c : cases) {
        // Clears the answers and questions of the previous round; the check below for exactly one
        // question depends on it.
        platform::answerer::reset();
        platform::answerer::queue(platform::Answer::button(c.queued));
        EXPECT_EQ(NSRunCriticalAlertPanel("Title", "Message", "", "Cancel", c.other), c.expected) << c.queued;
        ASSERT_EQ(platform::answerer::asked().size(), 1u);
        const platform::Question& asked = platform::answerer::asked().front();
        EXPECT_EQ(asked.text, "Title");
        EXPECT_EQ(asked.detail, "Message");
        EXPECT_EQ(asked.icon, platform::AlertIcon::Stop);
        EXPECT_EQ(asked.choices.front().text, "OK");
    }
    platform::answerer::reset();
}

// Counts how often the application announces its end.
class Delegate : public NSApplicationDelegate {
public:
    void applicationWillTerminate() override { ++told; }
    int told = 0;
};

TEST(Application, TerminateTellsTheDelegateAndHideHidesTheWindowsUntilActivation) {
    NSApplication* app = NSApplication::sharedApplication();
    // The application object outlives each test, so counts and flags from earlier tests have to go
    // first.
    app->reset();
    Delegate delegate;
    app->setDelegate(&delegate);
    app->terminate(nullptr);
    EXPECT_EQ(delegate.told, 1);
    EXPECT_EQ(app->terminateCount(), 1);
    // Without a running loop there is nothing to end, and a loop started later still runs.
    bool ran = false;
    QEventLoop later;
    QTimer::singleShot(0, [&ran, &later] {
        ran = true;
        // The code 7 marks an end through this call. Had the earlier terminate left a quit
        // pending, the loop could end with another code or before the timer ran.
        later.exit(7);
    });
    EXPECT_EQ(later.exec(), 7);
    EXPECT_TRUE(ran);

    QDialog window;
    window.show();
    // An open menu is the status item's, not one of the application's windows: hiding leaves it.
    QWidget menu(nullptr, Qt::Popup);
    menu.show();
    app->hide(nullptr);
    EXPECT_TRUE(app->isHidden());
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(menu.isVisible());
    // Activation has to undo the hide by itself: the test never calls show on the window again.
    app->activateIgnoringOtherApps(true);
    EXPECT_TRUE(app->isActive());
    EXPECT_TRUE(window.isVisible());
    app->reset();
}

TEST(Application, TerminateEndsTheRunningLoopWithTheExitStatus) {
    NSApplication* app = NSApplication::sharedApplication();
    app->reset();
    // Two different statuses are tried, so a loop that returned a fixed code would fail one of the
    // rounds.
    for (int status : {0, 1}) {
        app->setExitStatus(status);
        // The zero timer fires only once exec is running, so terminate finds a loop to end. Called
        // directly before exec, it would find none and the loop would run on.
        QTimer::singleShot(0, [app] { app->terminate(nullptr); });
        EXPECT_EQ(QCoreApplication::exec(), status);  // the program's own loop, as its main runs it
    }
    // The last round left the status at 1; the reset must bring it back to 0.
    app->reset();
    EXPECT_EQ(app->exitStatus(), 0);
}

}  // namespace
