// Tests of the connection manager run as the installed application: a fresh system root and HOME with the staged
// TarnManager.app (its Info.plist, string table, property list and presets) as the main bundle, fresh user
// defaults and preferences, and no recorded questions.
#pragma once

#include <string>

#include "Answerer.h"
#include "CFBundle.h"
#include "CTarnPreference.h"
#include "NSUserDefaults.h"
#include "TarnTestEnvironment.h"
#include "TestMainBundle.h"

class ManagerTestEnvironment : public TarnTestEnvironment {
protected:
    static constexpr const char* kApplication = "/Applications/Tarn Tools/TarnManager.app";

    ManagerTestEnvironment() {
        installStagedBundles("/Applications/Tarn Tools");
        installStagedBundles("/Library/Application Support/Tarn/Manager");
        TestMainBundle::set(kApplication);
        freshPreferences();
        platform::answerer::reset();
    }
    ~ManagerTestEnvironment() override {
        freshPreferences();
        TestMainBundle::set(nullptr);
        platform::answerer::reset();
    }

    // What the user defaults file holds for a key (the registered defaults aside), "(none)" for nothing.
    static std::string saved(const char* key) {
        NSUserDefaults::resetStandardUserDefaults();
        return NSUserDefaults::standardUserDefaults()->stringForKey(key).value_or("(none)");
    }

    // The next use of the preferences reads the user defaults file again, as a new run of the application does.
    static void freshPreferences() {
        CTarnPreference::resetSharedPreference();
        NSUserDefaults::resetStandardUserDefaults();
    }
};
