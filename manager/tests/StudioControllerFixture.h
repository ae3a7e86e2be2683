// TarnManager's controller and core on a simulated studio, started as the installed application: the real core
// and bus container, virtual time, fresh preferences and user defaults, and a workspace in which nothing else runs
// and nothing is started.
#pragma once

#include <QAbstractButton>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "CFRunLoop.h"
#include "CTarnCMApp.h"
#include "CTarnCMAppCtrl.h"
#include "CarbonNibs.h"
#include "CTarnPreference.h"
#include "NSApplication.h"
#include "NSUserDefaults.h"
#include "NSWorkspace.h"
#include "PlatformClock.h"
#include "SimulatedStudioFixture.h"
#include "TestMainBundle.h"

// Nothing else runs, and nothing is started.
class NoPrograms : public NSWorkspaceLauncher {
public:
    std::vector<NSRunningApplicationInfo> launchedApplications() override { return {}; }
    bool launchApplication(const std::string&) override { return false; }
};

class StudioControllerFixture : public tarn_test::SimulatedStudioFixture {
protected:
    StudioControllerFixture() {
        installStagedBundles("/Applications/Tarn Tools");
        installStagedBundles("/Library/Application Support/Tarn/Manager");
        CTarnPreference::resetSharedPreference();
        NSUserDefaults::resetStandardUserDefaults();
        NSWorkspace::setLauncher(&m_noPrograms);
        NSApp->reset();
    }
    ~StudioControllerFixture() override {
        NSWorkspace::setLauncher(nullptr);
        NSApp->reset();
        CTarnPreference::resetSharedPreference();
        NSUserDefaults::resetStandardUserDefaults();
    }
    static void run(double seconds) { CFRunLoopRunInMode(kCFRunLoopDefaultMode, seconds, false); }

    // Runs the main run loop a short turn at a time until `done` holds. While the core's loading worker runs, waits
    // for it to end instead (in real time), so that virtual time never runs ahead of a load: a load takes real
    // time, and the core would count it against its time-out. False when `done` does not come within the limit.
    static bool runUntil(CTarnCMApp& core, const std::function<bool()>& done) {
        const std::uint64_t endUs = platform::Clock::nowUs() + kWaitLimitUs;
        while (!done()) {
            if (platform::Clock::nowUs() >= endUs) return false;
            if (core.loading() && !core.waitForWorker()) return false;
            run(kTurnSeconds);
        }
        return true;
    }
    // The manager has done with what it was doing: no load and no display of one, no bus change waiting to be
    // looked at, an alert it raised on screen, and nothing the simulated devices are still to do (a reboot, a
    // device joining later) that could bring another bus change.
    bool settled(CTarnCMAppCtrl& controller) {
        CTarnCMApp& core = *controller.core();
        // What a device was due to do by now (a board answering its host, a device rejoining) happens, as on a real
        // bus at its time: the simulated bus runs it when it is next used, and a manager showing an alert uses none.
        net().bus().runDueEvents();
        if (core.loading() || core.m_pbWindow != nullptr || core.m_progressTimer != nullptr) return false;
        if (net().bus().events().pendingCount() != 0) return false;
        if (core.alertPending()) return controller.alertPanel() != nullptr;
        return core.m_busChangeCount == 0 && !core.busy();
    }
    bool settle(CTarnCMAppCtrl& controller) {
        return runUntil(*controller.core(), [&] { return settled(controller); });
    }
    static void click(WindowRef window, const char* name) {
        auto* button = TarnNibWidget(window)->findChild<QAbstractButton*>(name);
        ASSERT_NE(button, nullptr) << name;
        button->click();
    }
    // The choices of a person who has answered both first-start questions: connect automatically, no notice.
    static void preferAutomaticStart() {
        NSUserDefaults* defaults = NSUserDefaults::standardUserDefaults();
        defaults->setObject("YES", "AutoStart");
        defaults->setObject("YES", "DeterCheck");
        defaults->setObject("YES", "ConfirmCheck");
        CTarnPreference::resetSharedPreference();
    }
    static std::string saved(const char* key) {
        NSUserDefaults::resetStandardUserDefaults();
        return NSUserDefaults::standardUserDefaults()->stringForKey(key).value_or("(none)");
    }

    // A turn of the run loop while waiting: short beside the core's own delays (0.5 s status ticks, 1 s checks).
    static constexpr double kTurnSeconds = 0.05;
    // Longer than any sequence of the core's delays a step of a test waits through (a start loads after 2 s, a
    // bus change is looked at 3.5 s after it, a progress bar runs its course in a few seconds).
    static constexpr std::uint64_t kWaitLimitUs = 30'000'000;

    NoPrograms m_noPrograms;
    TestMainBundle m_application{"/Applications/Tarn Tools/TarnManager.app"};
};
