// TarnManager started on a simulated studio as a person starts it, with automatic connection: what it told the
// person (its alert panel, the journal every alert and note is written to), the sample-rate window opened from
// the status menu with a rate chosen, and the connections of the hand-off file it writes.
#pragma once

#include <QComboBox>
#include <QLabel>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "BidiIsolation.h"
#include "CTarnCMApp.h"
#include "CTarnCMAppCtrl.h"
#include "CTarnCMFSWindow.h"
#include "FileText.h"
#include "NSPanel.h"
#include "StudioControllerFixture.h"

class ManagerOnStudioFixture : public StudioControllerFixture {
protected:
    ManagerOnStudioFixture() { setenv("TARN_ALERT_JOURNAL", journal().c_str(), 1); }
    ~ManagerOnStudioFixture() override {
        unsetenv("TARN_ALERT_JOURNAL");
        NSApp->setDelegate(nullptr);
    }
    std::string journal() const { return home() + "/alerts.log"; }
    // As a person reads it (the isolation of names shows nothing).
    std::string told() const { return platform::WithoutIsolation(fileText(journal())); }
    // The application started with automatic connection and holding the network, its first load still to come.
    void startHolding(CTarnCMAppCtrl& manager) {
        preferAutomaticStart();
        manager.awakeFromNib();
        NSApp->setDelegate(&manager);
        ASSERT_NE(manager.core(), nullptr);
        ASSERT_TRUE(runUntil(*manager.core(), [&manager] { return manager.core()->m_busContainer != nullptr; }));
    }
    // A manager of its own started so on a new studio, nothing kept of an earlier one in the test: the choices of a
    // new person (its preferences and user defaults) and the application's state.
    void startAfresh(CTarnCMAppCtrl& manager, fwsim::SimNetwork network) {
        std::error_code ignored;
        std::filesystem::remove_all(home() + "/.config/Tarn", ignored);
        NSUserDefaults::resetStandardUserDefaults();
        CTarnPreference::resetSharedPreference();
        NSApp->reset();
        startNetwork(std::move(network));
        ASSERT_NO_FATAL_FAILURE(startHolding(manager));
    }
    // The same, its first load done and shown.
    void startManager() {
        startHolding(controller);
        ASSERT_TRUE(settle(controller));
    }
    // Acknowledges the alert on screen, and waits for what that sets off.
    void acknowledge() {
        NSPanel* panel = controller.alertPanel();
        ASSERT_NE(panel, nullptr);
        panel->buttons()[0]->performClick();
        ASSERT_TRUE(settle(controller));
    }
    // The sample-rate window, opened from the status menu as a person opens it, with popup item n (0-based) chosen
    // (of the manager the fixture holds, or of another).
    WindowRef chooseRate(int item) { return chooseRate(controller, item); }
    static WindowRef chooseRate(CTarnCMAppCtrl& manager, int item) {
        NSMenu& menu = *manager.m_StatusBarMenu;
        EXPECT_TRUE(menu.performActionForItemAtIndex(menu.indexOfItem(manager.m_SamplingRateChangeMenu)));
        CTarnCMFSWindow* rateWindow = manager.core()->m_fsWindow;
        if (rateWindow == nullptr) return nullptr;
        auto* popup = TarnNibWidget(rateWindow->window())->findChild<QComboBox*>("ppbt");
        popup->setCurrentIndex(item);
        emit popup->activated(item);
        return rateWindow->window();
    }
    // The rate window's note as a person reads it (the isolation of names shows nothing).
    static std::string noteOf(WindowRef window) {
        auto* note = TarnNibWidget(window)->findChild<QLabel*>("note");
        return note != nullptr ? platform::WithoutIsolation(note->text().toStdString()) : "(no note)";
    }
    // The connections the hand-off file holds: its Patch elements, each naming the endpoints it joins (the
    // endpoints keep their ids from save to save; the writer names transporters and their plugs afresh).
    std::vector<std::string> handedOffConnections() const {
        const std::string text = fileText(home() + "/Tarn/cmsave.tnc");
        static const std::regex kPatch("<Patch [^>]*>");
        std::vector<std::string> patches;
        for (auto it = std::sregex_iterator(text.begin(), text.end(), kPatch); it != std::sregex_iterator(); ++it)
            patches.push_back(it->str());
        return patches;
    }

    CTarnCMAppCtrl controller;
};
