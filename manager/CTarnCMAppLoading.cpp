// The core's loads: the preset chosen and the loading worker started (or the load made on the main thread), the
// progress display on its timer, the time-out, and what follows a load the person is shown: the notices of what a
// restored preset leaves out, or that no preset fits. The load itself is LoadRun's.
#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "AlertKind.h"
#include "AlertLines.h"
#include "CTarnCMApp.h"
#include "CTarnCMBusContainer.h"
#include "CTarnCMFSWindow.h"
#include "CTarnCMPBWindow.h"
#include "CTarnPreference.h"
#include "CarbonEvents.h"
#include "DialogNib.h"
#include "EnablerLoan.h"
#include "LoadRun.h"
#include "LocalizedText.h"
#include "NextAction.h"
#include "PlatformClock.h"
#include "PresetCoverage.h"
#include "QDCursors.h"
#include "SampleRateNote.h"
#include "TarnCMExceptions.h"

namespace {

constexpr UInt32 kLoadTimeOutTicks = 3600;  // 60 s
constexpr std::uint64_t kLoadTimeOutUs = 60'000'000;
constexpr double kProgressStep = 0.01;

}  // namespace

bool CTarnCMApp::waitForWorker() {
    if (!m_loadThread.joinable()) return true;
    bool ended = false;
    {
        std::unique_lock<std::mutex> lock(m_state->mutex);
        LoadState& state = *m_state;
        ended = platform::Clock::waitUntilUs(lock, state.workerEnded, platform::Clock::nowUs() + kLoadTimeOutUs,
                                             [&state] { return !state.workerRunning; });
    }
    if (ended) m_loadThread.join();
    return ended;
}

void* CTarnCMApp::loadConfigRoutineT(void* jobPointer) {
    std::unique_ptr<LoadJob> job(static_cast<LoadJob*>(jobPointer));
    {
        // The enabler's objects are the worker's while it loads and saves: what a transporter hands to the main
        // thread meanwhile waits for the end instead of running beside it.
        const VelmorTarn::EnablerLoan loan;
        runLoad(*job, saveHandOff);
    }
    std::lock_guard<std::mutex> lock(job->state->mutex);
    job->state->workerRunning = false;
    job->state->workerEnded.notify_all();
    return nullptr;
}

void CTarnCMApp::loadConfigRoutine() {
    const bool nameElsewhere = loadNamesElsewhere();
    LoadJob job{m_state, m_busContainer, m_configPath, m_sampleRate, m_restoreGUID, m_fsWindow != nullptr, true,
                nameElsewhere, networkPresence()};
    runLoad(job, saveHandOff);
    if (m_state->loadFailed.exchange(false)) {
        if (m_pbWindow != nullptr) m_pbWindow->SetProgressCount(0);
        EndProgress(true);
    }
    if (m_state->loadFinished.exchange(false)) {
        m_loadSucceeded = true;
        EndProgress(false);
        if (m_pbWindow == nullptr) {
            CloseProgressWindow();
            loadShown(false);
        }
        m_state->busy = false;
    }
    SetThemeCursor(kThemeArrowCursor);
}

bool CTarnCMApp::loadNamesElsewhere() {
    return m_fsWindow == nullptr && !std::exchange(m_elsewhereNamed, true);
}

void CTarnCMApp::failLoad(bool clearPath) {
    if (clearPath) m_configPath.clear();
    m_state->busy = false;
    if (m_fsWindow != nullptr) {
        if (m_closeFSWindow) CloseFSWindow();
        setAlertDefaults(kAlertRateChangeFailed, 1);
    } else {
        setAlertDefaults(kAlertConnectionFailed, 1);
    }
    m_state->loading = false;
    m_state->alertPending = true;
}

void CTarnCMApp::LoadOneConfiguration(bool showProgress, bool closeFSWindow, bool usePreferences, bool) {
    m_nextAction = kNextLoad;
    m_closeFSWindow = closeFSWindow;
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        m_state->alertKind = kAlertUserStartFailed;
        m_state->errorMessage.clear();  // why this load fails, when it does
    }
    m_state->loading = true;
    m_loadSucceeded = false;
    bool outShow = showProgress;
    try {
        // One worker at a time: the previous one ends before this load starts.
        if (!waitForWorker()) throw std::runtime_error("the previous load is still running");
        m_workerHandle = false;
        if (m_busContainer == nullptr) throw std::runtime_error("no bus container");
        // A change to another rate needs the studio connected; the rate last applied is put back whatever a failed
        // change left.
        if (!m_busContainer->isConnected() && m_fsWindow != nullptr && !m_state->restoringRate) {
            if (m_closeFSWindow) CloseFSWindow();
            setAlert(kAlertRateChangeFailed, 1022);
            failLoad(outShow);
            return;
        }
        if (matchConfiguration(usePreferences, outShow)) {
            m_state->busy = true;
            SetThemeCursor(kThemeWatchCursor);
            if (m_fsWindow != nullptr) m_presetName.clear();
            StartLoadConfigurationIdle(outShow);
            if (m_pbWindow != nullptr) m_pbWindow->ProgressIdle(1);
            m_state->loadFinished = false;
            m_state->loadFailed = false;
            const bool nameElsewhere = loadNamesElsewhere();
            auto job = std::make_unique<LoadJob>(LoadJob{m_state, m_busContainer, m_configPath, m_sampleRate,
                                                         m_restoreGUID, m_fsWindow != nullptr, false, nameElsewhere,
                                                         networkPresence()});
            {
                std::lock_guard<std::mutex> lock(m_state->mutex);
                m_state->workerRunning = true;
            }
            try {
                LoadJob* raw = job.get();
                m_loadThread = std::thread([raw] { loadConfigRoutineT(raw); });
                job.release();
                m_workerHandle = true;
            } catch (const std::system_error&) {
                {
                    std::lock_guard<std::mutex> lock(m_state->mutex);
                    m_state->workerRunning = false;
                }
                if (nameElsewhere) m_elsewhereNamed = false;  // the load on this thread names them instead
                loadConfigRoutine();
            }
            return;
        }
        const bool rateChange = m_fsWindow != nullptr;
        if (m_fsWindow != nullptr && m_closeFSWindow) CloseFSWindow();
        // The progress display a rate change may have opened goes with its timer.
        if (m_pbWindow != nullptr || m_progressTimer != nullptr) CloseProgressWindow();
        m_state->loading = false;
        m_state->busy = false;
        // The network fell silent (or went) while the presets were matched to its devices, which then fit none:
        // the manager cannot work with it any more, and says so instead.
        if (!NetworkPresent()) {
            failOnAGoneNetwork(localizedString("String.Match.Silent"));
            return;
        }
        if (!m_state->reconnect) {
            setAlert(kAlertNone, 0);
            // Nothing is connected: the person learns why (a rate change says so in its own alert).
            if (!rateChange) tellNoPresetFits();
            return;
        }
        if (m_state->restoringRate) {
            setAlert(kAlertRateRestoreFailed, 1);
        } else {
            setAlert(kAlertConnectionFailed, 1001);
            const std::string elsewhere = loadNamesElsewhere() ? devicesElsewhere(m_busContainer) : std::string();
            std::lock_guard<std::mutex> lock(m_state->mutex);
            m_state->errorMessage = withLine(localizedString("String.No.Preset"), elsewhere);
            m_state->reconnect = false;
        }
        failLoad(outShow);
    } catch (...) {
        failLoad(outShow);
    }
}

void CTarnCMApp::failOnAGoneNetwork(const std::string& why) {
    m_state->reconnect = false;
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        m_state->alertKind = kAlertApplicationEnds;
        m_state->alertCode = kNetworkGone;
        m_state->errorMessage = why;
    }
    m_state->alertPending = true;
}

void CTarnCMApp::StartLoadConfigurationIdle(bool showWindow) {
    if (m_pbWindow != nullptr) return;
    try {
        if (showWindow) {
            m_pbWindow = makeDialogWindow<CTarnCMPBWindow>(CFSTR("ProgressBarDialog"));
            m_pbWindow->SetProgressBarTitle(m_presetName);
        }
        m_loadStartTicks = TickCount();
        if (m_progressTimer == nullptr &&
            InstallEventLoopTimer(GetMainEventLoop(), kProgressStep, 0, progressIdle, this, &m_progressTimer) !=
                noErr) {
            m_progressTimer = nullptr;
            throw std::runtime_error("no progress timer");
        }
        if (m_pbWindow != nullptr) {
            activateApp();
            ShowWindow(m_pbWindow->window());
        }
    } catch (...) {
        if (m_progressTimer != nullptr) RemoveEventLoopTimer(m_progressTimer);
        m_progressTimer = nullptr;
        delete m_pbWindow;
        m_pbWindow = nullptr;
        setAlert(kAlertUserStartFailed, 1);
        m_state->alertPending = true;
        m_state->busy = false;
    }
}

void CTarnCMApp::progressIdle(EventLoopTimerRef, void* core) {
    auto* self = static_cast<CTarnCMApp*>(core);
    self->closeMenu();
    if (self->m_state->loadFailed.exchange(false)) {
        // The bar drops to nothing and then shows the end, so that it closes before the alert.
        if (self->m_pbWindow != nullptr) self->m_pbWindow->SetProgressCount(0);
        self->EndProgress(true);
        if (self->m_pbWindow == nullptr) {
            self->CloseProgressWindow();
            return;
        }
        // The full bar shows for one step; the next firing closes it.
        SetEventLoopTimerNextFireTime(self->m_progressTimer, kProgressStep);
        return;
    }
    if (self->m_state->loadFinished.exchange(false)) {
        self->m_loadSucceeded = true;
        self->EndProgress(false);
        self->m_state->busy = false;
        if (self->m_pbWindow == nullptr) {
            self->CloseProgressWindow();
            self->loadShown(false);
            return;
        }
    }
    double next = kProgressStep;
    if (CTarnCMPBWindow* window = self->m_pbWindow) {
        const int count = window->GetProgressCount();
        if (!window->GetEndFlg()) {
            if (count <= 499) {
                window->ProgressIdle(2);
            } else if (count <= 749) {
                window->ProgressIdle(1);
            } else if (count <= 874) {
                window->ProgressIdle(1);
                next = 0.02;
            } else {
                window->ProgressIdle(1);
                next = 0.08;
            }
        } else if (count > 999) {
            self->CloseProgressWindow();
            self->loadShown(true);
            return;
        } else {
            window->ProgressIdle(count <= 899 ? 6 : 2);
        }
    }
    if (self->m_progressTimer != nullptr) SetEventLoopTimerNextFireTime(self->m_progressTimer, next);
}

void CTarnCMApp::loadShown(bool withWindow) {
    const bool succeeded = std::exchange(m_loadSucceeded, false);
    // The worker may still be writing the hand-off file: the enabler is asked once it is done.
    if (succeeded && waitForWorker()) learnWhatTheLoadLeftOut();
    if (m_fsWindow == nullptr) {
        if (succeeded) tellDevicesNotHeld();
        return;
    }
    // A rate change: its window learns the end when the progress window closes.
    if (!withWindow) return;
    if (succeeded) reportRateChange();
    if (m_closeFSWindow) CloseFSWindow();
    else m_fsWindow->SucceedSampleRateChange();
}

void CTarnCMApp::tellNotice(int code, const std::string& text) {
    const std::string notice = std::to_string(code) + ":" + text;
    if (m_state->alertPending || notice == m_lastNotice) return;
    m_lastNotice = notice;
    m_noticeText = text;
    setAlert(kAlertNotice, code);
    m_state->alertPending = true;
}

void CTarnCMApp::tellDevicesNotHeld() {
    if (m_configPath.empty() || m_busContainer == nullptr || !waitForWorker()) return;
    const auto coverage = m_coverages.find(m_configPath);
    if (coverage == m_coverages.end()) return;
    const PresetCoverage& left = coverage->second;
    std::map<UInt64, DeviceFacts> facts;
    try {
        facts = deviceFactsOf(*m_busContainer);
    } catch (...) {
        // A device that went away: it is named by its model alone.
    }
    const std::string elsewhere = devicesElsewhere(m_busContainer, facts);
    if (left.notHeld.empty() && left.refusedRate.empty() && elsewhere.empty()) return;
    tellNotice(kNoticePresetLeavesDevicesOut,
               withLine(presetLeftOutNotice(m_sampleRate, m_configPath, left, facts), elsewhere));
}

void CTarnCMApp::tellNoPresetFits() {
    m_elsewhereNamed = true;
    tellNotice(kNoticeNoPresetFits,
               withLine(localizedString("String.No.Preset.Hint"), devicesElsewhere(m_busContainer)));
}

void CTarnCMApp::EndProgress(bool full) {
    if (m_pbWindow == nullptr) return;
    m_pbWindow->SetEndFlg(true);
    if (full) m_pbWindow->SetProgressCount(1000);
}

void CTarnCMApp::CloseProgressWindow() {
    closeMenu();
    if (m_progressTimer != nullptr) RemoveEventLoopTimer(m_progressTimer);
    m_progressTimer = nullptr;
    delete m_pbWindow;
    m_pbWindow = nullptr;
    m_state->busy = false;
    SetThemeCursor(kThemeArrowCursor);
}

bool CTarnCMApp::chkTimeOut() {
    if (!m_state->loading || TickCount() - m_loadStartTicks <= kLoadTimeOutTicks) return false;
    const bool running = workerRunning();
    EndProgress(true);
    if (!running) return false;
    setAlert(kAlertApplicationEnds, 1);
    m_state->alertPending = true;
    m_state->loading = false;
    return true;
}
