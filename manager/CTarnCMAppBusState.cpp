// The core's bus-state machine: bus changes coalesced into one state check, the bus container made and given up,
// the hand-off file and the device list, what each preset does with the network, and what acknowledging an alert
// sets off. Main thread only, on event-loop timers.
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <vector>

#include "AlertKind.h"
#include "CTarnCMApp.h"
#include "CTarnCMBusContainer.h"
#include "CTarnCMDocCtrl.h"
#include "CTarnCMFSWindow.h"
#include "CTarnPreference.h"
#include "DeviceListing.h"
#include "LocalizedText.h"
#include "NextAction.h"
#include "PresetCoverage.h"
#include "QDCursors.h"
#include "SampleRateNote.h"
#include "StoppedStreamsNote.h"
#include "TarnCMExceptions.h"

namespace {

// A fired one-shot timer is done with: the core forgets and removes it.
void retire(std::vector<EventLoopTimerRef>& oneShots, EventLoopTimerRef timer) {
    std::erase(oneShots, timer);
    RemoveEventLoopTimer(timer);
}

}  // namespace

void CTarnCMApp::BusChangeEvent(double seconds) {
    closeMenu();
    ++m_busChangeCount;
    installOneShot(seconds, busStateCheck);
}

void CTarnCMApp::busStateCheck(EventLoopTimerRef timer, void* core) {
    auto* self = static_cast<CTarnCMApp*>(core);
    retire(self->m_oneShots, timer);
    if (self->m_fsWindow == nullptr) self->closeMenu();
    // A worker past the time-out no longer counts as loading, but still uses the container.
    if ((self->m_pbWindow == nullptr || self->m_nextAction == kNextReloadAtRate) && !self->m_state->loading &&
        !self->workerRunning() && !self->m_state->alertPending) {
        if (--self->m_busChangeCount > 0) return;
        self->m_busChangeCount = 0;
        // Nothing more is asked of a container whose node was terminated: it is given up or made again.
        if (self->m_containerTerminated && self->m_nextAction != kNextDeleteContainer)
            self->m_nextAction = kNextRecreateContainer;
        self->DevicePopulate();
        switch (self->m_nextAction) {
        case kNextDeleteContainer:
            self->DeleteBusContainer();
            break;
        case kNextRecreateContainer:
            self->DeleteBusContainer();
            self->CreateBusContainer(false);
            // A container that could not be made has nothing to connect: its alert says why, and a check to come
            // would only make the icon blink behind it.
            if (self->m_state->reconnect && self->m_busContainer != nullptr) self->BusChangeEvent(1.0);
            break;
        case kNextReloadAtRate:
            self->SaveConfiguration();
            self->LoadOneConfiguration(true, self->m_closeFSWindow, false, false);
            break;
        case kNextRestoreRate:
            self->SaveConfiguration();
            self->LoadOneConfiguration(true, self->m_closeFSWindow, true, false);
            break;
        case kNextLoadAgain:
            self->SaveConfiguration();
            self->LoadOneConfiguration(true, true, true, false);
            break;
        default:
            // What the change stopped is taken down and told; the room it lacked is not there for a load either,
            // and the notice says how to load again.
            const bool stopped = self->tellStoppedStreams();
            self->SaveConfiguration();
            const bool connected = self->m_busContainer != nullptr && self->m_busContainer->isConnected();
            if (connected || stopped || self->m_fsWindow != nullptr) {
                self->m_state->busy = false;
            } else {
                self->LoadOneConfiguration(true, true, true, false);
            }
            break;
        }
        return;
    }
    self->installOneShot(1.0, busStateCheck);
}

bool CTarnCMApp::tellStoppedStreams() {
    if (m_busContainer == nullptr) return false;
    const std::optional<VelmorTarn::StoppedStreams> stopped = m_busContainer->takeDownStoppedStreams();
    if (!stopped) return false;
    // Each time a change stops streams is news, the same devices as before too: told, not once per container.
    m_noticeText = stoppedStreamsNotice(*stopped, *m_busContainer);
    setAlert(kAlertNotice, kNoticeStreamsStopped);
    m_state->alertPending = true;
    return true;
}

void CTarnCMApp::NodeTerminated() {
    // The computer's node went with its controller: what the bus container holds names services that are no more.
    // It is made again at the next bus-state check, as after a failed connection, whatever an alert acknowledged
    // meanwhile asks for; on a computer left without a network that fails and says why. Nothing held: nothing to
    // make again.
    if (m_busContainer == nullptr) return;
    m_containerTerminated = true;
    m_state->reconnect = false;
    BusChangeEvent(1.0);
}

void CTarnCMApp::CTarnStartSelect(bool start, bool byUser) {
    m_userStart = byUser;
    if (start) {
        CreateBusContainer(true);
        return;
    }
    m_nextAction = kNextDeleteContainer;
    m_state->reconnect = false;
    BusChangeEvent(1.0);
}

void CTarnCMApp::CreateBusContainer(bool loadLast) {
    m_state->busy = true;
    m_nextAction = kNextLoad;
    if (m_busContainer != nullptr) return;
    try {
        closeMenu();
        SetThemeCursor(kThemeWatchCursor);
        m_busSuspended = false;
        m_busContainer = m_seams.makeBusContainer ? m_seams.makeBusContainer() : new CTarnCMBusContainer();
        if (m_busContainer == nullptr) throw std::runtime_error("no bus container");
        m_busEventObserver.setSubject(&m_busContainer->busChangeMux(), true);
        m_lastNotice.clear();  // a new start tells the person again
        m_elsewhereNamed = false;
        if (!installOneShot(loadLast ? 2.0 : 1.0, loadLast ? loadLastConfiguration : unloadLastConfiguration)) {
            throw std::runtime_error("no timer");
        }
        SetThemeCursor(kThemeArrowCursor);
    } catch (const ETarnNetworkHeldException&) {
        failCreation(kNetworkHeldElsewhere);  // the alert says why: the person can quit the other program
    } catch (const ETarnStreamDeviceFailedException& failure) {
        failCreation(kStreamDeviceFailed, failure.getDescription());  // the alert says what failed
    } catch (const ETarnNetworkGoneException&) {
        failCreation(kNetworkGone, localizedString("String.Network.Gone"));  // there is nothing to work with
    } catch (...) {
        failCreation(0);
    }
}

void CTarnCMApp::failCreation(int code, const std::string& message) {
    m_state->busy = false;
    DeleteBusContainer();
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        m_state->alertKind = m_userStart ? kAlertUserStartFailed : kAlertApplicationEnds;
        if (code != 0) m_state->alertCode = code;  // otherwise the code stays as it was
        if (!message.empty()) m_state->errorMessage = message;
    }
    m_state->alertPending = true;
    SetThemeCursor(kThemeArrowCursor);
}

void CTarnCMApp::loadLastConfiguration(EventLoopTimerRef timer, void* core) {
    auto* self = static_cast<CTarnCMApp*>(core);
    retire(self->m_oneShots, timer);
    self->SaveConfiguration();
    self->m_sampleRate = getSampleRateFromPreference();
    self->DevicePopulate();
    self->LoadOneConfiguration(self->m_userStart, true, true, true);
}

void CTarnCMApp::unloadLastConfiguration(EventLoopTimerRef timer, void* core) {
    auto* self = static_cast<CTarnCMApp*>(core);
    retire(self->m_oneShots, timer);
    self->SaveConfiguration();
    self->m_sampleRate = getSampleRateFromPreference();
    self->DevicePopulate();
    self->m_state->busy = false;
}

void CTarnCMApp::DeleteBusContainer() {
    closeMenu();
    if (m_busContainer != nullptr) {
        try {
            m_busContainer->disconnectAll();
            SaveConfiguration();  // the hand-off file shows the disconnected network
            m_devices.clear();
            m_busEventObserver.setSubject(nullptr, true);
            delete m_busContainer;
            m_busContainer = nullptr;
            m_containerTerminated = false;
        } catch (...) {
            m_state->busy = false;
            m_busSuspended = false;
            return;
        }
    }
    m_state->busy = false;
    m_busSuspended = false;
}

void CTarnCMApp::SaveConfiguration() {
    if (m_busContainer == nullptr) return;
    closeMenu();
    saveHandOff(m_busContainer, *m_state);
    closeMenu();
}

void CTarnCMApp::DevicePopulate() {
    if (m_busContainer != nullptr) {
        try {
            m_devices = listDevices(*m_busContainer);
            if (m_docCtrl != nullptr) m_docCtrl->ComplementDeviceInfo(&m_devices);
        } catch (...) {
            // A device that went away mid-listing: the list is taken again at the next bus change.
        }
    }
    SetThemeCursor(kThemeArrowCursor);
}

void CTarnCMApp::SetMenuRef(MenuRef menu) {
    m_menu = menu;
    const bool checksPending = m_fsWindow == nullptr && m_busChangeCount > 0;
    if (m_state->loading || checksPending || m_state->alertPending || m_busSuspended) {
        closeMenu();
    }
}

bool CTarnCMApp::isWindowsOpen() {
    return m_fsWindow != nullptr || m_pbWindow != nullptr || m_deterWindow != nullptr || m_confirmWindow != nullptr ||
           m_state->alertPending;
}

bool CTarnCMApp::matchConfiguration(bool usePreferences, bool& showProgress) {
    if (m_seams.chooseConfiguration) return m_seams.chooseConfiguration(*this, usePreferences, showProgress);
    if (m_docCtrl == nullptr) return false;
    // The sample-rate window asked when it opened, and a change is made in its terms.
    if (m_fsWindow == nullptr) refreshCoverages();
    return m_docCtrl->GetConfigurationInfo(m_devices, m_sampleRate, m_configPath, m_restoreGUID, m_presetName,
                                           usePreferences, m_fsWindow != nullptr, showProgress, m_coverages);
}

void CTarnCMApp::refreshCoverages() {
    m_coverages.clear();
    if (m_busContainer == nullptr || m_docCtrl == nullptr) return;
    try {
        const std::map<UInt64, DeviceFacts> facts = deviceFactsOf(*m_busContainer);
        for (const CTarnCMDoc* doc : m_docCtrl->m_docs) {
            m_coverages[doc->m_path] =
                coverageOf(*m_busContainer, doc->m_path, static_cast<UInt32>(doc->m_profileSampleRate), facts);
        }
    } catch (...) {
        // A device that went away: the presets not asked yet hold nothing until the next bus change.
    }
}

void CTarnCMApp::refreshCoveragesKeepingRefusals() {
    const auto loaded = m_coverages.find(m_lastLoaded);
    if (loaded == m_coverages.end()) return refreshCoverages();
    const std::vector<DeviceInfo> refused = loaded->second.refusedRate;
    refreshCoverages();
    const auto now = m_coverages.find(m_lastLoaded);
    if (now != m_coverages.end()) now->second.refusedRate = refused;
}

void CTarnCMApp::learnWhatTheLoadLeftOut() {
    if (m_configPath.empty() || m_busContainer == nullptr || m_docCtrl == nullptr) return;
    const CTarnCMDoc* preset = m_docCtrl->documentAt(m_configPath);
    if (preset == nullptr) return;
    // The load changed the network: it disconnected every device and restored some, and a device that no longer
    // follows a clock makes its own, which can change the rates it says it runs at and so which spare a preset's
    // place goes to, or whether a device takes a rate an earlier load found it refuse. While the rate window stays
    // open, the next rate it offers is noted as the network is now; only this load's refusals are known.
    if (m_fsWindow != nullptr) refreshCoverages();
    try {
        m_coverages[m_configPath] =
            coverageAfterLoad(*m_busContainer, m_configPath, static_cast<UInt32>(preset->m_profileSampleRate));
        m_lastLoaded = m_configPath;
    } catch (...) {
        // A device that went away: the bus change that follows has the network looked at again.
    }
}

bool CTarnCMApp::CheckOnlineTargetDevice() {
    return m_devices.size() > 1;
}

void CTarnCMApp::CloseAlertDialog(int button) {
    m_state->alertPending = false;
    m_state->restoringRate = false;
    // The failed load put the network back as it held it before: the container that holds it stays, and nothing
    // is disconnected again.
    const bool putBack = m_state->networkPutBack.exchange(false);
    switch (alertKind()) {
    case kAlertConnectionFailed:
        m_state->reconnect = button == 1;
        if (putBack) {
            // Yes tries the same preset again over the network put back; No leaves that network as it is.
            m_nextAction = button == 1 ? kNextLoadAgain : kNextLoad;
            if (button == 1) BusChangeEvent(1.0);
            else m_state->busy = false;
            break;
        }
        m_nextAction = kNextRecreateContainer;
        BusChangeEvent(1.0);
        break;
    case kAlertRateChangeFailed:
        if (putBack) {
            // The network is back as it was, at the rate last applied: nothing is to be loaded again.
            m_nextAction = kNextLoad;
            m_state->busy = false;
            m_sampleRate = getSampleRateFromPreference();
            if (m_fsWindow != nullptr) {
                m_fsWindow->SetSampleRate(m_sampleRate);
                m_fsWindow->SetNote(rateNote(m_sampleRate));
            }
            break;
        }
        // The rate last applied is put back on the same container at once, while the window stays open too: the
        // failed load has given the network up already, and nothing more is disconnected.
        m_nextAction = kNextRestoreRate;
        m_state->reconnect = true;
        m_state->restoringRate = true;
        m_sampleRate = getSampleRateFromPreference();
        if (m_fsWindow != nullptr) {
            m_fsWindow->SetSampleRate(m_sampleRate);
            m_fsWindow->SetNote(rateNote(m_sampleRate));
        }
        BusChangeEvent(1.0);
        break;
    case kAlertRateRestoreFailed:
        m_nextAction = kNextLoad;
        break;
    case kAlertRateRefused:
        // Nothing was changed: the network stays as it is, at the rate last applied.
        m_sampleRate = getSampleRateFromPreference();
        break;
    case kAlertApplicationEnds:
        // The alert said the application will quit: it does, unless a worker still runs (a load past its time-out,
        // whose acknowledged alert ends the process itself). A worker that has ended is no reason to stay.
        if (!workerRunning()) quitApp();
        break;
    default:
        break;
    }
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->alertKind = kAlertNone;
}
