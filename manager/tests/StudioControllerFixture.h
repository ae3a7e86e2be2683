// TarnManager's controller and core on a simulated studio, started as the installed application: the real core
// and bus container, virtual time, fresh preferences and user defaults, and a workspace in which nothing else runs
// and nothing is started.
#pragma once

#include <QAbstractButton>
#include <QWidget>
#include <string>
#include <vector>

#include "CFRunLoop.h"
#include "CarbonNibs.h"
#include "CTarnPreference.h"
#include "NSApplication.h"
#include "NSUserDefaults.h"
#include "NSWorkspace.h"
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

    NoPrograms m_noPrograms;
    TestMainBundle m_application{"/Applications/Tarn Tools/TarnManager.app"};
};
