// The core's side of the sample-rate, notice and question windows: opening and closing them and acting on their
// commands. Main thread only.
#include <exception>
#include <stdexcept>
#include <string>

#include "AlertKind.h"
#include "Answerer.h"
#include "CTarnCMApp.h"
#include "CTarnCMBusContainer.h"
#include "CTarnCMConfirmWindow.h"
#include "CTarnCMDeterWindow.h"
#include "CTarnCMDocCtrl.h"
#include "CTarnCMFSWindow.h"
#include "CTarnCMPBWindow.h"
#include "CTarnPreference.h"
#include "DialogNib.h"
#include "NextAction.h"
#include "SampleRateNote.h"
#include "TarnCMExceptions.h"

const EventTypeSpec CTarnCMApp::kCommands[2] = {{kEventClassWindow, kEventWindowClose},
                                                {kEventClassCommand, kEventCommandProcess}};

namespace {

// The sample-rate window's title, as the interface file gives it.
constexpr const char* kRateWindowTitle = "Sampling Rate";

// Removes the handler and deletes the window, leaving both pointers null.
template <class Window>
void dispose(Window*& window, EventHandlerRef& handler) {
    if (handler != nullptr) RemoveEventHandler(handler);
    handler = nullptr;
    delete window;
    window = nullptr;
}

template <class Window>
void install(Window* window, EventHandlerProcPtr proc, CTarnCMApp* core, EventHandlerRef* handler) {
    if (InstallWindowEventHandler(window->window(), NewEventHandlerUPP(proc), 2, CTarnCMApp::kCommands, core,
                                  handler) != noErr) {
        throw std::runtime_error("no window event handler");
    }
}

// Shows a window that waits for the person in front, with the keyboard, as the alert panels come: the person answers
// it from the keyboard (Return presses its default button) without a click first; without a window manager nobody
// else gives it the keyboard. The application is activated first, which brings its other windows forward too.
void showToThePerson(WindowRef window) {
    activateApp();
    if (!IsWindowVisible(window)) ShowWindow(window);
    SelectWindow(window);
}

bool isClose(EventRef event) {
    return GetEventClass(event) == kEventClassWindow && GetEventKind(event) == kEventWindowClose;
}

// The command of a command event; 0 for anything else.
UInt32 commandOf(EventRef event) {
    if (GetEventClass(event) != kEventClassCommand || GetEventKind(event) != kEventCommandProcess) return 0;
    HICommand command{};
    if (GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof command, nullptr,
                          &command) != noErr) {
        return 0;
    }
    return command.commandID;
}

}  // namespace

void CTarnCMApp::disposeDialogWindows() {
    dispose(m_fsWindow, m_fsHandler);
    dispose(m_deterWindow, m_deterHandler);
    dispose(m_confirmWindow, m_confirmHandler);
}

// ---- Sample rate ----

void CTarnCMApp::OpenFSWindow() {
    if (m_fsWindow != nullptr) {
        showToThePerson(m_fsWindow->window());
        return;
    }
    int code = 0;
    int kind = 0;
    std::string message;
    try {
        if (m_busContainer != nullptr && !m_busContainer->isConnected()) {
            if (m_otherApp > 0) throw ETarnFSOtherAppException();
            throw ETarnFSNoConnectException();
        }
        m_fsWindow = makeDialogWindow<CTarnCMFSWindow>(CFSTR("FSDialog"));
        m_closeFSWindow = false;
        m_fsWindow->SetSampleRate(m_sampleRate);
        // The devices' rates and nicknames, and what each preset leaves of them, taken now, while no load runs: the
        // note on each rate the person picks.
        m_deviceFacts.clear();
        if (m_busContainer != nullptr) m_deviceFacts = deviceFactsOf(*m_busContainer);
        // What the last load showed of the preset it loaded (devices that did not take its rate) stays known.
        refreshCoveragesKeepingRefusals();
        m_fsWindow->SetNote(rateNote(m_fsWindow->selectedSampleRate()));
        install(m_fsWindow, fsWindowEventHandler, this, &m_fsHandler);
        showToThePerson(m_fsWindow->window());
        return;
    } catch (std::exception& e) {
        code = translateException(e, message);
        kind = code == kNotConnected ? kAlertNotConnected : kAlertRateChangeFailed;
    } catch (...) {
        code = 1;
        kind = kAlertRateChangeFailed;
    }
    dispose(m_fsWindow, m_fsHandler);
    {
        std::lock_guard<std::mutex> lock(loadState().mutex);
        loadState().alertCode = code;
        loadState().alertKind = kind;
        if (!message.empty()) loadState().errorMessage = message;
    }
    loadState().alertPending = true;
}

void CTarnCMApp::CloseFSWindow() {
    dispose(m_fsWindow, m_fsHandler);
}

std::string CTarnCMApp::rateNote(unsigned long rate) {
    if (m_docCtrl == nullptr) return {};
    // The matcher's own answer for the rate window, on copies: the preset a change to that rate would load.
    unsigned long chosenRate = rate;
    std::string path = m_configPath;
    std::string guid = m_restoreGUID;
    std::string name = m_presetName;
    bool showProgress = true;
    if (!m_docCtrl->GetConfigurationInfo(m_devices, chosenRate, path, guid, name, false, true, showProgress,
                                         m_coverages)) {
        const CTarnCMDoc* unreadable = m_docCtrl->unreadablePresetAt(rate, m_coverages);
        if (unreadable != nullptr) return unreadablePresetNote(rate, unreadable->m_path);
        // The preset at the rate, where there is one, tells which of the devices it would hold cannot run at it.
        PresetCoverage atRate;
        for (const CTarnCMDoc* doc : m_docCtrl->m_docs) {
            const auto coverage = m_coverages.find(doc->m_path);
            if (doc->m_profileSampleRate != rate || coverage == m_coverages.end()) continue;
            atRate = coverage->second;
            break;
        }
        return noPresetNote(rate, atRate, m_deviceFacts);
    }
    const CTarnCMDoc* preset = m_docCtrl->documentAt(path);
    if (preset == nullptr) return {};
    const auto coverage = m_coverages.find(path);
    return presetNote(rate, *preset, coverage != m_coverages.end() ? coverage->second : PresetCoverage(),
                      m_deviceFacts);
}

void CTarnCMApp::reportRateChange() {
    // The window's note names the devices the new rate left out, now also those that did not take it; said again
    // as the change's report, for a run that keeps a journal of what the person was told.
    const std::string note = rateNote(m_sampleRate);
    if (note.empty()) return;
    if (m_fsWindow != nullptr) m_fsWindow->SetNote(note);
    platform::Tell(kRateWindowTitle, note);
}

void CTarnCMApp::SetSampleRate(unsigned long rate, bool) {
    m_sampleRate = rate;
    DevicePopulate();
    bool showProgress = true;
    const bool found = matchConfiguration(false, showProgress);
    const bool connected = m_busContainer != nullptr && m_busContainer->isConnected();
    if (found && connected) {
        m_nextAction = kNextReloadAtRate;
        m_presetName.clear();
        StartLoadConfigurationIdle(true);
        if (m_pbWindow != nullptr) m_pbWindow->ProgressIdle(1);
        BusChangeEvent(1.0);
        return;
    }
    // No device is connected (1024); or, while the studio is connected, no preset at the rate connects the computer
    // to a device of it that can run at the rate (it may give places to some that cannot, or hold some that can but
    // not connect them), or the one there is cannot be read: the change is refused with that reason, and nothing has
    // changed that acknowledging it would have to undo.
    const CTarnCMDoc* unreadable =
        m_docCtrl != nullptr ? m_docCtrl->unreadablePresetAt(rate, m_coverages) : nullptr;
    if (connected && unreadable != nullptr) {
        m_presetName = presetTitle(unreadable->m_path);
        setAlert(kAlertRateRefused, kRefusedPresetUnreadable);
    } else if (connected) {
        setAlert(kAlertRateRefused, kRefusedNoPresetAtRate);
    } else {
        setAlert(kAlertRateChangeFailed, 1024);
    }
    loadState().alertPending = true;
    if (m_closeFSWindow) CloseFSWindow();
}

OSStatus CTarnCMApp::fsWindowEventHandler(EventHandlerCallRef call, EventRef event, void* core) {
    auto* self = static_cast<CTarnCMApp*>(core);
    if (isClose(event)) {
        self->CloseFSWindow();
        self->BusChangeEvent(1.0);
        return CallNextEventHandler(call, event);
    }
    CTarnCMFSWindow* window = self->m_fsWindow;
    if (window == nullptr) return CallNextEventHandler(call, event);
    switch (commandOf(event)) {
    case kHICommandApply:
        self->SetSampleRate(window->GetSelectedSampleRate(), false);
        return noErr;
    case kHICommandOK:
        if (window->CheckSampleRateChange()) {
            self->m_closeFSWindow = true;
            self->SetSampleRate(window->GetSelectedSampleRate(), true);
            self->BusChangeEvent(1.0);
            return noErr;
        }
        [[fallthrough]];  // nothing changed: as Cancel
    case kHICommandCancel:
    case kHICommandClose:
        self->CloseFSWindow();
        self->BusChangeEvent(1.0);
        return noErr;
    case kHICommandPopupChanged:
        window->CheckApplyButtonEnable();
        window->SetNote(self->rateNote(window->selectedSampleRate()));
        return noErr;
    default:
        return CallNextEventHandler(call, event);
    }
}

// ---- Notice ----

bool CTarnCMApp::OpenDeterWindow() {
    if (getDeterCheckFromPreference()) return false;
    if (m_deterWindow != nullptr) {
        showToThePerson(m_deterWindow->window());
        return true;
    }
    try {
        m_deterWindow = makeDialogWindow<CTarnCMDeterWindow>(CFSTR("DeterDialog"));
        install(m_deterWindow, deterWindowEventHandler, this, &m_deterHandler);
        showToThePerson(m_deterWindow->window());
        tellWindow(m_deterWindow->window(), {kNoticeTextID});
        return true;
    } catch (...) {
        dispose(m_deterWindow, m_deterHandler);
        setAlert(kAlertUserStartFailed, 1);
        loadState().alertPending = true;
        return false;
    }
}

void CTarnCMApp::CloseDeterWindow() {
    dispose(m_deterWindow, m_deterHandler);
    CTarnStartSelect(true, false);
}

OSStatus CTarnCMApp::deterWindowEventHandler(EventHandlerCallRef call, EventRef event, void* core) {
    auto* self = static_cast<CTarnCMApp*>(core);
    if (isClose(event)) {
        self->CloseDeterWindow();
        return CallNextEventHandler(call, event);
    }
    if (self->m_deterWindow == nullptr || commandOf(event) != kHICommandOK) return CallNextEventHandler(call, event);
    const int value = self->m_deterWindow->GetCheckBoxValue();
    self->CloseDeterWindow();
    setDeterCheckToPreference(value);
    savePreference();
    return noErr;
}

// ---- Question ----

bool CTarnCMApp::OpenConfirmWindow() {
    if (getConfirmCheckFromPreference() || m_confirmWindow != nullptr) return false;
    try {
        m_confirmWindow = makeDialogWindow<CTarnCMConfirmWindow>(CFSTR("ConfirmDialog"));
        install(m_confirmWindow, confirmWindowEventHandler, this, &m_confirmHandler);
        showToThePerson(m_confirmWindow->window());
        tellWindow(m_confirmWindow->window(), {kQuestionTextID, kRadioID0, kRadioID1, kRadioID2});
        return true;
    } catch (...) {
        dispose(m_confirmWindow, m_confirmHandler);
        setAlert(kAlertUserStartFailed, 1);
        loadState().alertPending = true;
        return false;
    }
}

void CTarnCMApp::CloseConfirmWindow() {
    dispose(m_confirmWindow, m_confirmHandler);
}

OSStatus CTarnCMApp::confirmWindowEventHandler(EventHandlerCallRef call, EventRef event, void* core) {
    auto* self = static_cast<CTarnCMApp*>(core);
    if (isClose(event)) {
        self->CloseConfirmWindow();  // the question is asked again at the next start
        return CallNextEventHandler(call, event);
    }
    CTarnCMConfirmWindow* window = self->m_confirmWindow;
    const UInt32 command = commandOf(event);
    if (window == nullptr) return CallNextEventHandler(call, event);
    switch (command) {
    case kHICommandOK: {
        const bool value = window->GetCheckValue();
        self->CloseConfirmWindow();
        setAutoStartToPreference(value ? 1 : 0);
        setConfirmCheckToPreference(1);
        savePreference();
        return noErr;
    }
    case kRadioID0:
    case kRadioID1:
    case kRadioID2:
        window->SetCheckValue(command);
        return noErr;
    default:
        return CallNextEventHandler(call, event);
    }
}
