// The application controller tick by tick on virtual time, over a core with a fake bus container, a fake
// workspace launcher and recorded alert panels: start-up, the automatic-connection switch, menu validation, the
// status image, alerts one at a time and launching the other two programs.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "AlertPanelChoice.h"
#include "Answerer.h"
#include "CTarnAlertPanel.h"
#include "CTarnCMApp.h"
#include "CTarnCMAppCtrl.h"
#include "CTarnCMConfirmWindow.h"
#include "CTarnCMDeterWindow.h"
#include "CTarnCMFSWindow.h"
#include "CTarnPreference.h"
#include "DialogNib.h"
#include "LocalizedText.h"
#include "ManagerTestEnvironment.h"
#include "NSApplication.h"
#include "NSImage.h"
#include "NSPanel.h"
#include "NSStatusBar.h"
#include "NSUserDefaults.h"
#include "NSWorkspace.h"
#include "SeamCore.h"

namespace {

// The workspace as a test sets it: which programs run, and every launch asked for (never a real one).
class FakeLauncher : public NSWorkspaceLauncher {
public:
    // Answers from the list the test filled, so the programs really running on the machine have no
    // influence.
    std::vector<NSRunningApplicationInfo> launchedApplications() override { return running; }
    bool launchApplication(const std::string& macPath) override {
        launched.push_back(macPath);
        // Notes how many bus containers were alive at the moment of the launch. A 0 here proves
        // that the network had been given up before the other program was started, which the final
        // state alone could not show.
        containersAtLaunch.push_back(CoreFakeContainer::s_alive);
        return accept;
    }
    // Only adds an entry under the NSApplicationName key; launched stays untouched, so a program
    // that was already running is not mistaken for one the controller started.
    void run(const char* name) { running.push_back({{"NSApplicationName", name}}); }

    std::vector<NSRunningApplicationInfo> running;
    std::vector<std::string> launched;
    std::vector<int> containersAtLaunch;
    // Set to false, a launch fails, yet its path is still recorded: the attempt and its result can
    // be checked apart.
    bool accept = true;
};

class ControllerTest : public ManagerTestEnvironment {
protected:
    ControllerTest() {
        // Must be in place before a controller exists, so that a menu choice in a test reaches the
        // fake and starts no real program.
        NSWorkspace::setLauncher(&launcher);
        NSApp->reset();
        // The bundle has to exist before start(): the launch items are kept only for installed
        // programs, and some tests delete it again to stand for a program that is not there.
        writeFile(std::string(kRoutaPath) + "/Contents/Info.plist",
                  "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>CFBundleName</key><string>TarnRouta"
                  "</string></dict></plist>");
    }
    ~ControllerTest() override {
        // Held loads are let go before the controller is destroyed, so that no worker is left
        // waiting on the seam. The launcher is a member of this fixture, so NSWorkspace must drop
        // its pointer to it before the members are destroyed.
        seam.releaseHeld();
        controller.reset();
        NSWorkspace::setLauncher(nullptr);
        NSApp->reset();
    }

    // The three choices as the user defaults hold them, before the application reads them.
    static void preferences(const char* autoStart, const char* deterCheck, const char* confirmCheck) {
        NSUserDefaults* defaults = NSUserDefaults::standardUserDefaults();
        defaults->setObject(autoStart, "AutoStart");
        defaults->setObject(deterCheck, "DeterCheck");
        defaults->setObject(confirmCheck, "ConfirmCheck");
        // The shared preference object is thrown away after the defaults are written, so that the
        // next reader builds it from the new values. Call this before start(); the controller
        // takes its decision from what it finds then.
        CTarnPreference::resetSharedPreference();
    }
    // Starts the application as its main does, a quarter of a second before the first tick.
    void start() {
        CTarnCMAppCtrl::Seams seams;
        // The seams capture the fixture and read its members when they are called, not now. A test
        // that wants a failing core or a named trouble sets initSucceeds and startTrouble before
        // start(). endProcess only counts, since really ending the process would end the test run.
        seams.makeCore = [this] { return seam.make(); };
        seams.initCore = [this](CTarnCMApp&) { return initSucceeds; };
        seams.endProcess = [this] { ++processEnds; };
        seams.startTrouble = [this] { return startTrouble; };
        controller = std::make_unique<CTarnCMAppCtrl>(seams);
        NSApp->setDelegate(controller.get());
        controller->awakeFromNib();
        // The quarter second keeps each check halfway between two firings of the half-second
        // timer. After start() the clock stands at 0.25 and after one tick() at 0.75, so exactly
        // the firing at 0.5 lies between them.
        SeamCore::run(0.25);
    }
    // Lets the status timer fire n times.
    static void tick(int n = 1) { SeamCore::run(0.5 * n); }

    // Dereferences without a check: usable only while the controller has a core. Tests in which
    // the core fails to start, or has been deleted by termination, ask controller->core() and
    // compare it with null.
    CTarnCMApp& core() { return *controller->core(); }
    std::string image() const { return controller->statusItem()->image()->name(); }
    std::string alertHeadline() const {
        // The marker "(none)" sets a missing panel apart from a panel whose headline is empty.
        return controller->alertPanel() != nullptr ? controller->alertPanel()->headline() : std::string("(none)");
    }
    // Builds the expected headline with the same chooser and string table the panels use. The
    // controller tests thus check which alert came up, while the wording itself is pinned in
    // AlertPanelTest.
    static std::string headlineFor(int kind, int code, const std::string& preset = {}) {
        return alertPanelTitle(chooseAlertPanel(kind, code), preset);
    }
    // Chooses a status-menu item as a person does: validated first, run only when enabled.
    bool choose(NSMenuItem* item) {
        // True means that the item was enabled and its action ran, not that anything changed:
        // choosing the item already checked also gives true.
        NSMenu& menu = *controller->m_StatusBarMenu;
        return menu.performActionForItemAtIndex(menu.indexOfItem(item));
    }
    int menuIndex(NSMenuItem* item) const { return controller->m_StatusBarMenu->indexOfItem(item); }
    // Presses a button by its position, 0 being the first; on a Yes/No alert 0 is Yes and 1 is No.
    // A failed ASSERT leaves only this helper, so the calling test goes on after it.
    void press(int button) {
        ASSERT_NE(controller->alertPanel(), nullptr);
        ASSERT_GT(controller->alertPanel()->buttons().size(), static_cast<std::size_t>(button));
        controller->alertPanel()->buttons()[static_cast<std::size_t>(button)]->widget()->click();
    }
    // The container made on the first tick has loaded (two seconds later, on the worker) and the progress window
    // has run to its end.
    void loaded() {
        // Six ticks are three seconds: enough for the first tick to make the container and for the
        // load two seconds after it to begin. endWorker then finishes the worker, and ten more
        // ticks, five seconds, cover the progress window. Ticking on without endWorker would leave
        // the outcome to the worker's real speed.
        tick(6);
        ASSERT_TRUE(seam.endWorker(core()));
        tick(10);
    }
    // Checks both the count of living fakes and the core's own pointer, so a container that exists
    // but is not held by the core does not pass. It needs a core.
    bool containerAlive() const { return CoreFakeContainer::s_alive > 0 && controller->core()->m_busContainer; }

    SeamCore seam;
    FakeLauncher launcher;
    // Declared after seam and launcher, which its seams and menu actions use: members are
    // destroyed in reverse order, so the controller would go first even without the explicit
    // reset.
    std::unique_ptr<CTarnCMAppCtrl> controller;
    bool initSucceeds = true;
    // Counts the abrupt ends asked for through the endProcess seam, as opposed to the orderly
    // quits that NSApp->terminateCount() counts.
    int processEnds = 0;
    // What the enabler says of the network when the core could not start.
    VelmorTarn::NetworkTrouble startTrouble;
};

// ---- Start ----

struct StartCase {
    // One row holds the three stored choices and a program that may be running, then what must be
    // seen right after the first tick. container and notice are separate from switchOn because the
    // switch can be on while the container still waits for the notice to be closed.
    const char* name;
    const char* autoStart;
    const char* deterCheck;
    const char* confirmCheck;
    const char* running;  // a program running at start, or null
    bool question;
    bool switchOn;
    bool container;
    bool notice;
    int alertCode;  // 0: none
};

class ControllerStart : public ControllerTest, public testing::WithParamInterface<StartCase> {};

// Before the first tick only the menu and the normal icon exist; the decision itself is taken on
// the tick. The three On/Off items checked belong to different menus and must agree with the one
// switch.
TEST_P(ControllerStart, FirstTickDecidesFromThePreferences) {
    const StartCase& c = GetParam();
    preferences(c.autoStart, c.deterCheck, c.confirmCheck);
    if (c.running != nullptr) launcher.run(c.running);
    start();
    EXPECT_EQ(controller->statusItem()->menu(), controller->m_StatusBarMenu.get());
    EXPECT_EQ(image(), "normal");
    EXPECT_EQ(CoreFakeContainer::s_alive, 0);
    tick();
    EXPECT_EQ(core().m_confirmWindow != nullptr, c.question);
    // TarnInit stays set as long as the question is open, which is what makes a later tick take
    // the decision up again.
    EXPECT_EQ(controller->TarnInit, c.question);  // the decision waits for the answer
    EXPECT_EQ(controller->autoConnectOn(), c.switchOn);
    EXPECT_EQ(controller->m_StatusAutoConnectOff->state() == NSOnState, !c.switchOn);
    EXPECT_EQ(controller->m_DockAutoConnectOn->state() == NSOnState, c.switchOn);
    EXPECT_EQ(controller->m_MainAutoConnectOn->state() == NSOnState, c.switchOn);
    EXPECT_EQ(containerAlive(), c.container);
    EXPECT_EQ(core().m_deterWindow != nullptr, c.notice);
    EXPECT_EQ(alertHeadline(), c.alertCode != 0 ? headlineFor(2, c.alertCode) : "(none)");
    EXPECT_EQ(controller->alertFlg, c.alertCode != 0);
    // With nothing on screen the application steps out of the way.
    EXPECT_EQ(NSApp->isHidden(), !c.question && !c.notice && c.alertCode == 0);
    // Two more seconds must not change the outcome: a start that was refused or is waiting for an
    // answer does not make a container later by itself.
    tick(4);
    EXPECT_EQ(containerAlive(), c.container);
    EXPECT_EQ(seam.failCreation, false);
}

// NoAutoStartAsked and FirstStartAsks differ only in ConfirmCheck: with YES the question counts as
// settled and nothing happens, with NO it is put. With AutoStart YES the question is skipped, and
// DeterCheck decides whether the container is made at once (YES) or the notice comes first (NO). A
// running program leaves the switch off and raises 1029 for TarnRouta or 1030 for TarnCoupla.
INSTANTIATE_TEST_SUITE_P(
    Preferences, ControllerStart,
    testing::Values(StartCase{"NoAutoStartAsked", "NO", "NO", "YES", nullptr, false, false, false, false, 0},
                    StartCase{"AutoStartNoticeSeen", "YES", "YES", "NO", nullptr, false, true, true, false, 0},
                    StartCase{"AutoStartNoticeFirst", "YES", "NO", "NO", nullptr, false, true, false, true, 0},
                    StartCase{"AutoStartWhilePatchbayRuns", "YES", "YES", "NO", "TarnRouta", false, false, false,
                              false, 1029},
                    StartCase{"AutoStartWhileMenuApplicationRuns", "YES", "YES", "NO", "TarnCoupla", false, false,
                              false, false, 1030},
                    StartCase{"FirstStartAsks", "NO", "NO", "NO", nullptr, true, false, false, false, 0}),
    [](const testing::TestParamInfo<StartCase>& p) { return std::string(p.param.name); });

TEST_F(ControllerTest, TheNoticeClosingMakesTheContainer) {
    preferences("YES", "NO", "NO");
    start();
    tick();
    ASSERT_NE(core().m_deterWindow, nullptr);
    EXPECT_FALSE(NSApp->isHidden());
    // The click alone makes the container; no tick lies between it and the next check. The button
    // is found by its object name in the dialog, so renaming it there breaks this line.
    TarnNibWidget(core().m_deterWindow->window())->findChild<QAbstractButton*>("ok")->click();
    EXPECT_TRUE(containerAlive());
    loaded();
    EXPECT_EQ(seam.container->loads, std::vector<std::string>{"/presets/Studio.tnx"});
    EXPECT_TRUE(containerAlive());
}

TEST_F(ControllerTest, TheAnsweredQuestionDecidesOnTheNextTick) {
    // DeterCheck is YES here, so no notice comes between the answer and the container.
    preferences("NO", "YES", "NO");
    start();
    tick();
    ASSERT_NE(core().m_confirmWindow, nullptr);
    TarnNibWidget(core().m_confirmWindow->window())->findChild<QAbstractButton*>("ok")->click();  // yes, the default
    // The click only records the answer. The controller acts on it at its next tick, hence no
    // container yet.
    EXPECT_FALSE(containerAlive());
    tick();
    EXPECT_FALSE(controller->mConfirm);
    EXPECT_FALSE(controller->TarnInit);
    EXPECT_TRUE(controller->autoConnectOn());
    EXPECT_TRUE(containerAlive());
}

TEST_F(ControllerTest, AStartDueWhileTheBusIsSuspendedWaitsForTheTickAfter) {
    preferences("YES", "YES", "NO");
    start();
    // Set before the first tick, so the start becomes due while the bus is already suspended.
    // TarnStart then keeps the start pending over three ticks, and the first tick after the
    // suspension ends carries it out and clears the flag.
    core().m_busSuspended = true;
    tick(3);
    EXPECT_TRUE(controller->autoConnectOn());
    EXPECT_TRUE(controller->TarnStart);
    EXPECT_FALSE(containerAlive());
    core().m_busSuspended = false;
    tick();
    EXPECT_FALSE(controller->TarnStart);
    EXPECT_TRUE(containerAlive());
}

TEST_F(ControllerTest, WithoutACoreOnlyTheEndPanelRemains) {
    // A failing initCore leaves the controller without a core, so each later step of it has to
    // cope with null: the ticks, the menu validation and the quit.
    initSucceeds = false;
    start();
    EXPECT_EQ(controller->core(), nullptr);
    NSPanel* panel = CTarnAlertPanel::sharedAlertPanel()->floatingPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->headline(), localizedString("String.AppEnd"));
    EXPECT_EQ(panel->message(), "") << "no cause was named";
    // It came to the front without a click: Return answers it.
    EXPECT_EQ(platform::WindowWithTheKeyboard(), panel->window());
    tick(4);
    EXPECT_TRUE(controller->mConfirm);  // never cleared: no decision, no start
    EXPECT_TRUE(controller->TarnInit);
    EXPECT_NE(controller->statusItem(), nullptr);
    // With no core behind them all items are disabled, Quit included; the panel's button is the
    // way out that this test follows.
    for (int i = 0; i < controller->m_StatusBarMenu->numberOfItems(); ++i) {
        EXPECT_FALSE(controller->validateMenuItem(controller->m_StatusBarMenu->itemAtIndex(i))) << i;
    }
    panel->buttons()[0]->performClick();
    // The click only schedules the end. One short turn of the run loop lets it happen before the
    // count is read.
    SeamCore::run(0.01);
    EXPECT_EQ(NSApp->terminateCount(), 1);
    EXPECT_EQ(NSApp->exitStatus(), kCannotWorkExitStatus);
}

// The core could not start because the machine has no network, its studio's file having been unreadable: the end
// panel says so, with the file and the fault as the enabler names them; Return answers it and the application ends.
TEST_F(ControllerTest, WithoutACoreForAStudioFileThatCouldNotBeReadTheEndPanelSaysWhy) {
    initSucceeds = false;
    // The "#" in the file name is deliberate. Other alert texts use that sign as a mark to be
    // replaced by inserted text, so a detail sent through the replacement would come out changed;
    // the expected message below keeps "studio #2.json" as it is.
    startTrouble = {VelmorTarn::NetworkTroubleKind::StudioFileUnreadable,
                    "/home/a/studio #2.json: not valid JSON at line 1, column 1: expected '{', found 'x'"};
    start();
    NSPanel* panel = CTarnAlertPanel::sharedAlertPanel()->floatingPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->headline(), localizedString("String.AppEnd"));
    EXPECT_EQ(panel->message(),
              "The studio's file could not be read: /home/a/studio #2.json: not valid JSON at line 1, column 1: "
              "expected '{', found 'x'");
    // An ASSERT, because the key event below is sent straight to this window and would prove
    // little if the keyboard belonged to another one.
    ASSERT_EQ(platform::WindowWithTheKeyboard(), panel->window());
    QKeyEvent returnKey(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(panel->window(), &returnKey);
    SeamCore::run(0.01);
    EXPECT_EQ(NSApp->terminateCount(), 1);
    EXPECT_EQ(NSApp->exitStatus(), kCannotWorkExitStatus);
}

TEST_F(ControllerTest, TheDebugItemsNeverReachTheMenu) {
    preferences("NO", "NO", "YES");
    start();
    NSMenu& menu = *controller->m_StatusBarMenu;
    // Both debug entries still exist as objects, but an index of -1 shows that they are not in the
    // menu. Comparing the whole list of titles below also catches an additional or misplaced item.
    EXPECT_EQ(menu.indexOfItem(controller->m_debugMenu), -1);
    EXPECT_EQ(menu.indexOfItem(controller->m_debug_separator), -1);
    std::vector<std::string> titles;
    for (int i = 0; i < menu.numberOfItems(); ++i) titles.push_back(menu.itemAtIndex(i)->title());
    EXPECT_EQ(titles, (std::vector<std::string>{"Automatic Connection On (take the network back)",
                                                "Automatic Connection Off", "",
                                                "Change Sampling Rate...", "", "Open TarnRouta", "Open TarnCoupla",
                                                "", "Quit Tarn Connection Manager"}));
}

// ---- The switch ----

TEST_F(ControllerTest, TheCheckedItemDoesNothingTheOtherSwitches) {
    preferences("NO", "YES", "YES");
    start();
    tick();
    // The choice goes through, since the item is enabled, but neither the switch, the pending
    // start nor the stored preference moves.
    EXPECT_TRUE(choose(controller->m_StatusAutoConnectOff));  // already the setting
    EXPECT_FALSE(controller->autoConnectOn());
    EXPECT_FALSE(controller->TarnStart);
    EXPECT_EQ(CTarnPreference::sharedPreference()->autoStart(), "NO");

    // Calls the action directly with the dock's item, without the validation that choose()
    // performs. One handler serves the items of all three menus, so the main menu's check mark
    // must follow and the preference is stored at once, before any tick.
    controller->automaticConnection(controller->m_DockAutoConnectOn);  // the dock's item, the same switch
    EXPECT_TRUE(controller->autoConnectOn());
    EXPECT_EQ(controller->m_MainAutoConnectOn->state(), NSOnState);
    EXPECT_EQ(CTarnPreference::sharedPreference()->autoStart(), "YES");
    tick();
    EXPECT_TRUE(containerAlive());

    loaded();
    // The switch items are disabled while the core is busy, so the choice below would fail if the
    // load had not settled.
    ASSERT_FALSE(core().busy());
    EXPECT_TRUE(choose(controller->m_StatusAutoConnectOff));
    EXPECT_FALSE(controller->autoConnectOn());
    EXPECT_EQ(CTarnPreference::sharedPreference()->autoStart(), "NO");
    // Switching off does not delete the container on the spot; three ticks, a second and a half,
    // leave time for the core's delayed check to do it.
    tick(3);
    EXPECT_FALSE(containerAlive());
}

TEST_F(ControllerTest, SwitchingOnWhileAnotherProgramRunsIsRefused) {
    preferences("NO", "NO", "YES");
    start();
    tick();
    // Both programs are tried in one run, the list being cleared each time so that only one runs.
    // The item stays enabled and choose() gives true: the refusal comes from the action, as an
    // alert, and leaves neither the switch on nor a start pending. Pressing its button clears the
    // panel and alertFlg, without which the second round could not show its own alert.
    for (const auto& [program, code] : {std::pair{"TarnCoupla", 1030}, std::pair{"TarnRouta", 1029}}) {
        launcher.running.clear();
        launcher.run(program);
        EXPECT_TRUE(choose(controller->m_StatusAutoConnectOn)) << program;
        EXPECT_EQ(alertHeadline(), headlineFor(2, code)) << program;
        EXPECT_FALSE(controller->autoConnectOn());
        EXPECT_FALSE(controller->TarnStart);
        press(0);
        EXPECT_EQ(controller->alertPanel(), nullptr);
        EXPECT_FALSE(controller->alertFlg);
    }
    tick(2);
    EXPECT_EQ(NSApp->terminateCount(), 0);  // the core raised no alert of its own: nothing ends
    EXPECT_FALSE(containerAlive());
}

// ---- Menu validation ----

struct ValidationCase {
    const char* name;
    // Puts the controller or the core into the state under test. The rows use lambdas without
    // captures, since only those convert to a plain function pointer.
    void (*set)(CTarnCMAppCtrl&, CTarnCMApp&);
    bool switchItems;
    bool rateItem;
    bool launchItems;
    bool quit;
};

class ControllerValidation : public ControllerTest, public testing::WithParamInterface<ValidationCase> {};

TEST_P(ControllerValidation, EnablesTheStatusMenuByTheCoresState) {
    const ValidationCase& c = GetParam();
    preferences("NO", "NO", "YES");
    start();
    tick();
    // The rate item needs more than one device. Two is the default here and is set before c.set
    // runs, so that the OneDevice row can cut the list to one.
    core().m_devices.resize(2);
    c.set(*controller, core());
    NSMenu& menu = *controller->m_StatusBarMenu;
    // Validation runs inside update(); the enabled states read below would be old ones without it.
    menu.update();
    EXPECT_EQ(controller->m_StatusAutoConnectOn->isEnabled(), c.switchItems);
    EXPECT_EQ(controller->m_StatusAutoConnectOff->isEnabled(), c.switchItems);
    EXPECT_EQ(controller->m_SamplingRateChangeMenu->isEnabled(), c.rateItem);
    for (NSMenuItem* item : {controller->m_launch_Routa, controller->m_launch_Coupla}) {
        EXPECT_EQ(item->isEnabled(), c.launchItems) << item->title();
    }
    EXPECT_EQ(controller->m_quit->isEnabled(), c.quit);
    // Undoes what the rows set by hand: the windows go, and the loading flag is cleared because no
    // worker stands behind it that would ever do so before the controller is torn down.
    core().CloseFSWindow();
    core().CloseDeterWindow();
    core().loadState().loading = false;
}

// The rows pin differences that are easy to lose. Busy alone blocks only the switch items, while
// loading blocks everything, Quit included. An open rate window blocks the switch and Quit but
// leaves the rate and launch items usable, until its change starts to load.
INSTANTIATE_TEST_SUITE_P(
    States, ControllerValidation,
    testing::Values(
        ValidationCase{"Idle", [](CTarnCMAppCtrl&, CTarnCMApp&) {}, true, true, true, true},
        ValidationCase{"OneDevice", [](CTarnCMAppCtrl&, CTarnCMApp& core) { core.m_devices.resize(1); }, true, false,
                       true, true},
        ValidationCase{"Loading", [](CTarnCMAppCtrl&, CTarnCMApp& core) { core.loadState().loading = true; }, false,
                       false, false, false},
        // Opening another program gives the network up, and the window with it.
        ValidationCase{"RateWindowOpen",
                       [](CTarnCMAppCtrl&, CTarnCMApp& core) {
                           core.m_fsWindow = makeDialogWindow<CTarnCMFSWindow>(CFSTR("FSDialog"));
                       },
                       false, true, true, false},
        ValidationCase{"RateWindowOpenWhileItsChangeLoads",
                       [](CTarnCMAppCtrl&, CTarnCMApp& core) {
                           core.m_fsWindow = makeDialogWindow<CTarnCMFSWindow>(CFSTR("FSDialog"));
                           // Window and load together: the load wins, and the items that the open
                           // window alone leaves enabled go off as well.
                           core.loadState().loading = true;
                       },
                       false, false, false, false},
        ValidationCase{"ChecksPending", [](CTarnCMAppCtrl&, CTarnCMApp& core) { core.m_busChangeCount = 1; }, false,
                       false, false, false},
        ValidationCase{"AlertPending", [](CTarnCMAppCtrl&, CTarnCMApp& core) { core.loadState().alertPending = true; },
                       false, false, false, false},
        ValidationCase{"AlertOnScreen", [](CTarnCMAppCtrl& controller, CTarnCMApp&) { controller.alertFlg = true; },
                       false, false, false, false},
        ValidationCase{"Busy", [](CTarnCMAppCtrl&, CTarnCMApp& core) { core.loadState().busy = true; }, false, true,
                       true, true},
        ValidationCase{"NoticeOpen",
                       [](CTarnCMAppCtrl&, CTarnCMApp& core) {
                           core.m_deterWindow = makeDialogWindow<CTarnCMDeterWindow>(CFSTR("DeterDialog"));
                       },
                       false, false, false, false}),
    [](const testing::TestParamInfo<ValidationCase>& p) { return std::string(p.param.name); });

TEST_F(ControllerTest, ValidationRecordsWhichOtherProgramRuns) {
    preferences("NO", "NO", "YES");
    start();
    struct Case {
        std::vector<const char*> running;
        int otherApp;
    };
    // Validation notes 0 for neither, 1 for TarnRouta and 2 for TarnCoupla; when both run, 2 wins.
    // The last row holds names that merely resemble the real ones, so a comparison by prefix or by
    // part of the name would fail here.
    for (const Case& c : {Case{{}, 0}, Case{{"TarnRouta"}, 1}, Case{{"TarnCoupla"}, 2},
                          Case{{"TarnRouta", "TarnCoupla"}, 2}, Case{{"TarnRoutaX", "Coupla"}, 0}}) {
        launcher.running.clear();
        for (const char* name : c.running) launcher.run(name);
        // No tick runs in this test, so the value checked next comes from the validation alone.
        controller->m_StatusBarMenu->update();
        EXPECT_EQ(core().m_otherApp, c.otherApp) << c.running.size();
    }
}

// ---- Closing the status menu ----

// Validation hands the core the status menu's Carbon menu, which the core closes whenever the bus changes, a load
// starts or a device is reset; a menu the person opened then closes without running anything.
TEST_F(ControllerTest, TheCoreClosesTheStatusMenuAPersonHasOpen) {
    preferences("NO", "NO", "YES");
    start();
    tick();
    NSMenu& menu = *controller->m_StatusBarMenu;
    menu.update();
    EXPECT_EQ(core().m_menu, menu.carbonMenu());
    // In Person mode the menu really opens and waits for input; the scripted mode would answer it
    // from the queue. The mode is global, so it is put back right after popUp returns.
    platform::answerer::setMode(platform::answerer::Mode::Person);
    bool changed = false;
    // popUp blocks in an event loop of its own. A timer of zero length set beforehand fires inside
    // that loop, so the bus change arrives while the menu is open.
    QTimer::singleShot(0, [this, &changed] {
        core().BusChangeEvent(1.0);
        changed = true;
    });
    QTimer guard;  // a bound for a menu that failed to close, so that the test fails rather than waits
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] {
        if (QWidget* open = QApplication::activePopupWidget()) open->close();
    });
    guard.start(5000);
    const bool chosen = menu.popUp(10, 10);
    // A guard still running means that the menu closed before the five seconds were up, thus by
    // the core and not by the guard. It must be read directly after popUp.
    const bool closedInTime = guard.isActive();
    platform::answerer::setMode(platform::answerer::Mode::Scripted);
    EXPECT_TRUE(changed);
    EXPECT_TRUE(closedInTime);
    EXPECT_FALSE(chosen);
}

TEST_F(ControllerTest, AStatusMenuOpenedWhileALoadRunsClosesAtOnceAndNoChoiceReachesTheCore) {
    preferences("NO", "NO", "YES");
    start();
    tick();
    core().loadState().loading = true;
    // The queued answer would choose the TarnCoupla item if the menu were shown. That nothing was
    // asked and no launch request was made shows that the menu closed before any answer could be
    // taken.
    platform::answerer::queue(platform::Answer::button(menuIndex(controller->m_launch_Coupla)));
    EXPECT_FALSE(controller->m_StatusBarMenu->popUp());
    EXPECT_TRUE(platform::answerer::asked().empty());  // never shown
    EXPECT_EQ(core().m_launchRequest, 0);
    core().loadState().loading = false;
}

// ---- The status image ----

TEST_F(ControllerTest, TheImageBlinksExactlyWhileBusy) {
    preferences("NO", "NO", "YES");
    start();
    tick();
    EXPECT_EQ(image(), "normal");
    core().loadState().busy = true;
    std::vector<std::string> seen;
    for (int i = 0; i < 4; ++i) {
        tick();
        seen.push_back(image());
    }
    // The icon flips at each tick. It stood at normal, so the first busy tick shows connect and
    // four ticks give two full blinks.
    EXPECT_EQ(seen, (std::vector<std::string>{"connect", "normal", "connect", "normal"}));
    core().loadState().busy = false;
    tick(2);
    EXPECT_EQ(image(), "normal");  // automatic connection off
    controller->autoConnect(true);
    tick(2);
    EXPECT_EQ(image(), "normal");  // on, and nothing connected
    auto* studio = new CoreFakeContainer();  // the core's from now on
    studio->connected = true;
    core().m_busContainer = studio;
    tick(2);
    // The steady connect icon needs three things at once: not busy, the switch on, and a container
    // that says it is connected. The steps above and below take these away in turn, and each time
    // the icon is normal. Two ticks are run each time, so that a blinking icon does not pass for a
    // steady one by its first value alone.
    EXPECT_EQ(image(), "connect");
    EXPECT_EQ(controller->statusItem()->image(), controller->connectedImage());
    studio->connected = false;  // the studio let go (a failed load gives the network up)
    tick(2);
    EXPECT_EQ(image(), "normal");
}

TEST_F(ControllerTest, PendingChecksMakeItBlink) {
    preferences("NO", "NO", "YES");
    start();
    tick();
    core().m_busChangeCount = 1;  // a check to come: the core is busy from now on
    tick();
    EXPECT_TRUE(core().busy());
    EXPECT_TRUE(controller->cautionFlg);
    // The phase of the blinking is not assumed here; only the change from one tick to the next
    // counts.
    const std::string first = image();
    tick();
    EXPECT_NE(image(), first);
    core().m_busChangeCount = 0;
    core().loadState().busy = false;
    tick();
    EXPECT_EQ(image(), "normal");
}

// ---- Alerts ----

TEST_F(ControllerTest, AlertsComeOneAtATimeAndTheirButtonsAnswerTheCore) {
    preferences("YES", "YES", "NO");
    seam.connected = true;
    start();
    loaded();
    ASSERT_TRUE(containerAlive());
    core().m_presetName = "Studio 48000";
    // The loop value is the answer, not the position: 1 stands for Yes and 0 for No. Since Yes is
    // the first button, press() below gets the opposite number.
    for (int button : {1, 0}) {
        SeamCore::raiseAlert(core(), 4, 1009);
        tick();
        EXPECT_EQ(alertHeadline(), headlineFor(4, 1009, "Studio 48000"));
        EXPECT_TRUE(controller->alertFlg);
        EXPECT_EQ(core().alertCode(), 0);  // taken
        EXPECT_TRUE(controller->alertPanel()->isVisible());
        EXPECT_FALSE(NSApp->isHidden());
        // Another request waits while the panel is on screen.
        {
            // The alert request lies in the load state that the worker shares with the main
            // thread, so it is written under its mutex even in a test.
            std::lock_guard<std::mutex> lock(core().loadState().mutex);
            core().loadState().alertCode = 1024;
        }
        tick(2);
        EXPECT_EQ(alertHeadline(), headlineFor(4, 1009, "Studio 48000"));
        const int made = CoreFakeContainer::s_made;
        press(button == 1 ? 0 : 1);
        EXPECT_EQ(controller->alertPanel(), nullptr);
        EXPECT_FALSE(controller->alertFlg);
        EXPECT_FALSE(core().alertPending());
        // Either answer leads to a new container; they differ only in reconnect(), which is set
        // for Yes alone.
        EXPECT_EQ(core().m_nextAction, 1);           // the container is made again ...
        EXPECT_EQ(core().reconnect(), button == 1);  // ... and checked again after Yes
        tick(3);
        // Exactly one new container, counted from before the button was pressed: answering must
        // not make it twice.
        EXPECT_EQ(CoreFakeContainer::s_made, made + 1);
        // Eight seconds let the new container's work run out before the next round raises its
        // alert, so that the two rounds do not mix.
        tick(16);
        EXPECT_FALSE(core().alertPending());
    }
    EXPECT_EQ(processEnds, 0);
}

// A load failed because the network went, and the person asks to try again: the container cannot be made again,
// so the manager says it cannot work, and why, and shows nothing connected at every tick while it says so.
TEST_F(ControllerTest, TryingAgainOnANetworkThatWentSaysWhyWithNothingShownConnected) {
    preferences("YES", "YES", "NO");
    seam.connected = true;
    start();
    loaded();
    ASSERT_TRUE(containerAlive());
    ASSERT_EQ(image(), "connect");
    // Set only after the first load has succeeded and the icon shows connect. The failure then
    // hits the making of the second container, and the normal icon seen later is a real change.
    seam.networkGone = true;
    SeamCore::raiseAlert(core(), 4, 1009);
    tick();
    press(0);  // Yes: try again
    tick(3);
    EXPECT_FALSE(containerAlive());
    EXPECT_EQ(alertHeadline(), headlineFor(2, kNetworkGone));
    ASSERT_NE(controller->alertPanel(), nullptr);
    EXPECT_EQ(controller->alertPanel()->message(), "The simulated FireWire network is gone.");
    // Four ticks in a row are collected because a blinking icon shows normal at every second tick;
    // a single look could miss it.
    std::vector<std::string> seen;
    for (int i = 0; i < 4; ++i) {
        tick();
        seen.push_back(image());
    }
    EXPECT_EQ(seen, std::vector<std::string>(4, "normal")) << "the icon blinks or shows connected behind the alert";
    EXPECT_FALSE(controller->autoConnectOn());
}

TEST_F(ControllerTest, QuitFromTheStatusMenuEndsWithoutAFailure) {
    preferences("NO", "NO", "YES");
    start();
    tick();
    EXPECT_TRUE(choose(controller->m_quit));
    EXPECT_EQ(NSApp->terminateCount(), 1);
    // A quit the person chose reports 0, whereas the end after an acknowledged alert reports
    // kCannotWorkExitStatus. Whoever started the program tells the two apart by this.
    EXPECT_EQ(NSApp->exitStatus(), 0);
}

TEST_F(ControllerTest, AnAcknowledgedEndAlertQuitsWhenNoWorkerWasStarted) {
    preferences("NO", "NO", "YES");
    start();
    tick();
    SeamCore::raiseAlert(core(), 2, 1);
    tick();
    EXPECT_EQ(alertHeadline(), headlineFor(2, 1));
    press(0);
    EXPECT_EQ(NSApp->terminateCount(), 0);  // on the next turn of the run loop
    SeamCore::run(0.01);
    EXPECT_EQ(NSApp->terminateCount(), 1);
    EXPECT_EQ(NSApp->exitStatus(), kCannotWorkExitStatus);
    // From here on the fixture's core() must not be used, as it would dereference null.
    EXPECT_EQ(controller->core(), nullptr);  // termination deleted it
    EXPECT_EQ(controller->timer(), nullptr);
    EXPECT_EQ(saved("Version"), "1.0.0");
    EXPECT_EQ(processEnds, 0);
}

TEST_F(ControllerTest, AfterATimeOutTheAcknowledgedAlertEndsTheProcess) {
    preferences("YES", "YES", "NO");
    seam.connected = false;
    // The load is held on its worker, so it stays unfinished however far the virtual clock moves.
    seam.holdLoads = true;
    start();
    tick(6);  // the container, then its first load two seconds later, held
    ASSERT_TRUE(core().loading());
    // 122 ticks are 61 seconds of virtual time, long enough for the core to give up on the held
    // load and raise the alert. mEndflg then marks that acknowledging it has to end the process
    // instead of quitting in order.
    tick(122);
    EXPECT_TRUE(controller->mEndflg);
    EXPECT_EQ(alertHeadline(), headlineFor(2, 1));
    press(0);
    EXPECT_EQ(processEnds, 1);
    EXPECT_EQ(NSApp->terminateCount(), 0);  // the worker still holds its handle: no orderly quit
    // The worker is let go only after the checks, and before the fixture destroys the controller
    // and its core.
    ASSERT_TRUE(seam.endWorker(core()));
}

// ---- Launching ----

struct MenuCase {
    const char* name;
    bool routa;
    bool coupla;
};

class ControllerLaunchItems : public ControllerTest, public testing::WithParamInterface<MenuCase> {};

TEST_P(ControllerLaunchItems, OnlyInstalledProgramsKeepTheirItems) {
    const MenuCase& c = GetParam();
    // The bundles are removed before start(), because the menu is put together there; no tick
    // follows. The separator stays as long as one of the two items does, so no stray line is left
    // when neither program is installed.
    if (!c.routa) std::filesystem::remove_all(hostPath(kRoutaPath));
    if (!c.coupla) std::filesystem::remove_all(hostPath(kCouplaPath));
    preferences("NO", "NO", "YES");
    start();
    NSMenu& menu = *controller->m_StatusBarMenu;
    EXPECT_EQ(menu.indexOfItem(controller->m_launch_Routa) >= 0, c.routa);
    EXPECT_EQ(menu.indexOfItem(controller->m_launch_Coupla) >= 0, c.coupla);
    EXPECT_EQ(menu.indexOfItem(controller->m_launch_separator) >= 0, c.routa || c.coupla);
}

INSTANTIATE_TEST_SUITE_P(Installed, ControllerLaunchItems,
                         testing::Values(MenuCase{"Both", true, true}, MenuCase{"OnlyPatchbay", true, false},
                                         MenuCase{"OnlyMenuApplication", false, true},
                                         MenuCase{"Neither", false, false}),
                         [](const testing::TestParamInfo<MenuCase>& p) { return std::string(p.param.name); });

struct LaunchCase {
    const char* name;
    bool routaItem;
    const char* path;
};

class ControllerLaunch : public ControllerTest, public testing::WithParamInterface<LaunchCase> {
protected:
    // Reads the controller's menu items, so it may be called only after start().
    NSMenuItem* item() const { return GetParam().routaItem ? controller->m_launch_Routa : controller->m_launch_Coupla; }
    // Automatic connection on, the container made and loaded.
    void connected() {
        // Leaves a settled state: the switch on, one container alive and no work pending. An
        // ASSERT that fails here ends only this helper.
        preferences("YES", "YES", "NO");
        seam.connected = true;
        start();
        loaded();
        ASSERT_TRUE(containerAlive());
        ASSERT_FALSE(core().busy());
    }
};

TEST_P(ControllerLaunch, OnlyOnceTheContainerIsGone) {
    connected();
    EXPECT_TRUE(choose(item()));
    EXPECT_FALSE(controller->autoConnectOn());
    // mAutoConnectFlg remembers that the launch, not the person, turned the switch off. It is
    // cleared once the program has started, and also after a failed launch, when the switch is
    // turned on again.
    EXPECT_TRUE(controller->mAutoConnectFlg);
    EXPECT_EQ(core().m_launchRequest, GetParam().routaItem ? 1 : 2);
    tick();
    EXPECT_TRUE(launcher.launched.empty());  // the container is deleted at the check a second later
    tick(3);
    EXPECT_EQ(launcher.launched, std::vector<std::string>{GetParam().path});
    // One launch, made with no container alive: the other program finds the network free. The six
    // further ticks check that the request is not carried out twice and that the network is not
    // taken back.
    EXPECT_EQ(launcher.containersAtLaunch, std::vector<int>{0});
    EXPECT_EQ(core().m_launchRequest, 0);
    EXPECT_FALSE(controller->mAutoConnectFlg);
    tick(6);
    EXPECT_EQ(launcher.launched.size(), 1u);
    EXPECT_FALSE(containerAlive());
    EXPECT_FALSE(controller->autoConnectOn());
}

// With the sample-rate window open, as a person has it while choosing a rate: the item closes the window, gives the
// network up and launches the program, as it does without the window.
TEST_P(ControllerLaunch, FromTheSampleRateWindowItClosesTheWindowAndLaunches) {
    connected();
    // The rate item is enabled only with more than one device, so the window could not be opened
    // from the menu without this.
    core().m_devices.resize(2);
    ASSERT_TRUE(choose(controller->m_SamplingRateChangeMenu));
    ASSERT_NE(core().m_fsWindow, nullptr);
    EXPECT_TRUE(choose(item()));
    // The window is gone as soon as the choice returns; the launch still waits for the container
    // and comes within the four ticks below.
    EXPECT_EQ(core().m_fsWindow, nullptr);
    EXPECT_FALSE(controller->autoConnectOn());
    tick(4);
    EXPECT_EQ(launcher.launched, std::vector<std::string>{GetParam().path});
    EXPECT_EQ(launcher.containersAtLaunch, std::vector<int>{0});
    EXPECT_FALSE(containerAlive());
}

TEST_P(ControllerLaunch, AFailedLaunchTakesTheNetworkBack) {
    connected();
    // The launcher refuses but records the path, so the test sees the attempt and then the
    // recovery: the switch on again and exactly one new container.
    launcher.accept = false;
    const int made = CoreFakeContainer::s_made;
    EXPECT_TRUE(choose(item()));
    tick(4);
    EXPECT_EQ(launcher.launched, std::vector<std::string>{GetParam().path});
    EXPECT_TRUE(controller->autoConnectOn());
    EXPECT_TRUE(containerAlive());
    EXPECT_EQ(CoreFakeContainer::s_made, made + 1);
    EXPECT_FALSE(controller->mAutoConnectFlg);
}

TEST_P(ControllerLaunch, ARunningProgramIsOnlyBroughtToTheFront) {
    connected();
    launcher.run(GetParam().routaItem ? "TarnRouta" : "TarnCoupla");
    EXPECT_TRUE(choose(item()));
    EXPECT_EQ(launcher.launched, std::vector<std::string>{GetParam().path});
    // The launch call comes at once, before any tick, and with the container still alive. Bringing
    // a running program forward does not give the network up, so the switch stays on and no
    // request is left for the core.
    EXPECT_EQ(launcher.containersAtLaunch, std::vector<int>{1});
    EXPECT_TRUE(controller->autoConnectOn());
    EXPECT_EQ(core().m_launchRequest, 0);
    tick(4);
    EXPECT_TRUE(containerAlive());
}

TEST_P(ControllerLaunch, WhileTheOtherRunsItIsRefused) {
    connected();
    launcher.run(GetParam().routaItem ? "TarnCoupla" : "TarnRouta");
    EXPECT_TRUE(choose(item()));
    // The code names the program refused: 1028 when TarnRouta is asked for while TarnCoupla runs,
    // 1027 the other way round. Acknowledging this alert must neither end the application nor
    // launch anything afterwards, although it is of the same kind as the alert that ends it.
    EXPECT_EQ(alertHeadline(), headlineFor(2, GetParam().routaItem ? 1028 : 1027));
    EXPECT_TRUE(launcher.launched.empty());
    EXPECT_TRUE(controller->autoConnectOn());
    EXPECT_EQ(core().m_launchRequest, 0);
    press(0);
    tick(4);
    EXPECT_TRUE(containerAlive());
    EXPECT_TRUE(launcher.launched.empty());
    EXPECT_EQ(NSApp->terminateCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Programs, ControllerLaunch,
                         testing::Values(LaunchCase{"Patchbay", true, "/Applications/Tarn Tools/TarnRouta.app"},
                                         LaunchCase{"MenuApplication", false,
                                                    "/Applications/Tarn Tools/TarnCoupla.app"}),
                         [](const testing::TestParamInfo<LaunchCase>& p) { return std::string(p.param.name); });

}  // namespace
