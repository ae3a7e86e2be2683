#include "CTarnCMApp.h"

#include <cstdint>
#include <cstdlib>
#include <exception>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "AlertKind.h"
#include "C1394.h"
#include "C1394Bus.h"
#include "C1394Interface.h"
#include "CFBundle.h"
#include "CTarnCMBusContainer.h"
#include "CTarnCMDocCtrl.h"
#include "CTarnCMFSWindow.h"
#include "CTarnCMPBWindow.h"
#include "CTarnPreference.h"
#include "DeviceListing.h"
#include "DialogNib.h"
#include "EnablerLoan.h"
#include "CarbonEvents.h"
#include "ETarnException.h"
#include "IOCFPlugIn.h"
#include "IOKitLib.h"
#include "ITarnDevice.h"
#include "LocalizedText.h"
#include "NextAction.h"
#include "PlatformClock.h"
#include "PresetCoverage.h"
#include "PutBackNote.h"
#include "QDCursors.h"
#include "SampleRateNote.h"
#include "TarnCMExceptions.h"
#include "TarnTrace.h"

namespace {

constexpr UInt32 kLoadTimeOutTicks = 3600;  // 60 s
constexpr std::uint64_t kLoadTimeOutUs = 60'000'000;
constexpr double kProgressStep = 0.01;
constexpr int kPlugInParameterError = 1008;

// What the worker needs, copied before it starts; the state block outlives the core when it must.
struct LoadJob {
    std::shared_ptr<CTarnCMApp::LoadState> state;
    CTarnCMBusContainer* container = nullptr;
    std::string configPath;
    unsigned long sampleRate = 0;
    std::string restoreGUID;
    bool rateWindowOpen = false;
    bool onMainThread = false;
    bool nameElsewhere = false;  // a failure names the devices on the computer's other interfaces
};

// The text with the line below it; either alone when the other is empty.
std::string withLine(const std::string& text, const std::string& line) {
    if (text.empty() || line.empty()) return text + line;
    return text + "\n" + line;
}

// The sentence naming the devices on the computer's other interfaces (empty without any), as the manager names
// devices among those present (`facts`).
std::string devicesElsewhere(CTarnCMBusContainer* container, const std::map<UInt64, DeviceFacts>& facts) {
    if (container == nullptr) return {};
    try {
        return otherInterfaceNote(container->devicesOnOtherInterfaces(), facts);
    } catch (...) {
        return {};  // a computer that cannot list its interfaces has none to name
    }
}

// The same, naming them among the devices the container lists now.
std::string devicesElsewhere(CTarnCMBusContainer* container) {
    std::map<UInt64, DeviceFacts> facts;
    try {
        if (container != nullptr) facts = deviceFactsOf(*container);
    } catch (...) {
        // A device that went away: the others are named by their models alone.
    }
    return devicesElsewhere(container, facts);
}

}  // namespace

// ---- Bus messages ----

void CTarnCMApp::BusEventObserver::event() {
    m_parent->BusChangeEvent(3.5);
}

void CTarnCMApp::IOKitNotificationCB::event() {
    switch (m_notificationSubject->getMessageType()) {
    case kIOMessageServiceIsSuspended:
        m_parent->closeMenu();
        m_parent->m_busSuspended = true;
        break;
    case kIOFWMessageTopologyChanged:
        m_parent->closeMenu();
        m_parent->m_busSuspended = false;
        m_parent->m_state->busy = false;
        break;
    case kIOMessageServiceIsTerminated:
        m_parent->closeMenu();
        m_parent->NodeTerminated();
        break;
    default:
        break;
    }
}

CTarnCMApp::BusResetDoneCallBackSubject::~BusResetDoneCallBackSubject() noexcept(false) {
    try {
        if (m_ref != nullptr) unSetDeviceObject(m_ref);
    } catch (...) {
    }
}

void CTarnCMApp::BusResetDoneCallBackSubject::setDeviceObject(IOFireWireLibDeviceRef ref) {
    m_ref = ref;
    (*ref)->SetBusResetDoneHandler(ref, callback);
    (*ref)->AddCallbackDispatcherToRunLoop(ref, CFRunLoopGetCurrent());
    (*ref)->SetRefCon(ref, this);
    (*ref)->TurnOnNotification(ref);
}

void CTarnCMApp::BusResetDoneCallBackSubject::unSetDeviceObject(IOFireWireLibDeviceRef ref) {
    if (m_ref == nullptr) return;  // nothing attached (start-up failed): nothing to undo
    if (ref != m_ref) throw ETarnCode{kPlugInParameterError};
    (*ref)->TurnOffNotification(ref);
    (*ref)->SetBusResetDoneHandler(ref, nullptr);
    (*ref)->RemoveCallbackDispatcherFromRunLoop(ref);
    m_ref = nullptr;
}

void CTarnCMApp::BusResetDoneCallBackSubject::callback(IOFireWireLibDeviceRef ref, FWClientCommandID commandID) {
    auto* subject = static_cast<BusResetDoneCallBackSubject*>(const_cast<void*>((*ref)->GetRefCon(ref)));
    (*ref)->ClientCommandIsComplete(ref, commandID, kIOReturnSuccess);
    if (subject == nullptr || subject->m_parent == nullptr) return;
    subject->m_parent->closeMenu();
    subject->m_parent->m_state->busy = true;
}

// ---- Life ----

CTarnCMApp::CTarnCMApp() : CTarnCMApp(Seams{}) {}

CTarnCMApp::CTarnCMApp(Seams seams) : m_seams(std::move(seams)) {
    m_busEventObserver.m_parent = this;
}

CTarnCMApp::~CTarnCMApp() {
    const bool workerEnded = waitForWorker();
    if (!workerEnded) {
        // The worker still uses the container: leave both to it rather than pull the network from under it.
        TarnTrace("TarnManager: the loading worker did not end; its bus container is left\n");
        m_loadThread.detach();
        m_busEventObserver.setSubject(nullptr, true);
        m_busContainer = nullptr;
    }
    m_devices.clear();
    if (m_progressTimer != nullptr) RemoveEventLoopTimer(m_progressTimer);
    m_progressTimer = nullptr;
    for (EventLoopTimerRef timer : m_oneShots) RemoveEventLoopTimer(timer);
    m_oneShots.clear();
    DeleteBusContainer();
    disposeDialogWindows();
    delete m_pbWindow;
    m_pbWindow = nullptr;
    releaseLocalNode();
}

void CTarnCMApp::releaseLocalNode() {
    delete m_docCtrl;
    m_docCtrl = nullptr;
    // The observer leaves its subject before the subject goes.
    delete m_ioKitObserver;
    m_ioKitObserver = nullptr;
    if (m_ioKitSubject != nullptr) m_ioKitSubject->Release();
    m_ioKitSubject = nullptr;
    try {
        m_busResetDoneSubject.unSetDeviceObject(m_deviceInterface);
    } catch (...) {
    }
    if (m_deviceInterface != nullptr) (*m_deviceInterface)->Release(m_deviceInterface);
    m_deviceInterface = nullptr;
    if (m_plugInInterface != nullptr) IODestroyPlugInInterface(m_plugInInterface);
    m_plugInInterface = nullptr;
}

OSStatus CTarnCMApp::GetLocalOID(IEEE1394InterfaceObject** interface, IEEE1394DeviceObject** device) {
    C1394 root;
    IEEE1394InterfaceObject* interfaces[4] = {};
    UInt32 interfaceCount = 0;
    OSStatus status = root.GetInterfaceOIDList(4, interfaces, &interfaceCount);
    if (status != noErr) return status;
    if (interfaceCount == 0) return static_cast<OSStatus>(kIOReturnNoDevice);
    for (UInt32 i = 1; i < interfaceCount && i < 4; ++i) {
        IOObjectRelease(static_cast<io_object_t>(reinterpret_cast<std::uintptr_t>(interfaces[i])));
    }
    auto controller = std::make_unique<C1394Interface>(interfaces[0]);
    std::vector<IEEE1394BusObject*> buses(511, nullptr);
    UInt32 busCount = 0;
    status = controller->GetBusOIDList(511, buses.data(), &busCount);
    if (status == noErr && busCount == 0) status = static_cast<OSStatus>(kIOReturnNoDevice);
    if (status == noErr) {
        auto bus = std::make_unique<C1394Bus>(controller.get(), buses[0]);
        status = bus->GetLocalDeviceOID(device);
    }
    *interface = interfaces[0];
    return status;
}

bool CTarnCMApp::InitTarnCMApp() {
    try {
        IEEE1394InterfaceObject* interface = nullptr;
        IEEE1394DeviceObject* device = nullptr;
        if (GetLocalOID(&interface, &device) != noErr || device == nullptr) throw std::runtime_error("no local node");
        const auto service = static_cast<UInt32>(reinterpret_cast<std::uintptr_t>(device));
        m_ioKitSubject = new CIOKitNotificationSubject(service, "IOGeneralInterest");
        m_ioKitObserver = new IOKitNotificationCB(m_ioKitSubject, this);
        m_busResetDoneSubject.m_parent = this;
        SInt32 score = 0;
        if (IOCreatePlugInInterfaceForService(service, kIOFireWireLibTypeID, kIOCFPlugInInterfaceID,
                                              &m_plugInInterface, &score) != KERN_SUCCESS ||
            m_plugInInterface == nullptr) {
            m_plugInInterface = nullptr;
            throw std::runtime_error("no plug-in interface");
        }
        if ((*m_plugInInterface)
                    ->QueryInterface(m_plugInInterface, CFUUIDGetUUIDBytes(kIOFireWireDeviceInterfaceID),
                                     reinterpret_cast<LPVOID*>(&m_deviceInterface)) != S_OK ||
            m_deviceInterface == nullptr) {
            m_deviceInterface = nullptr;
            throw std::runtime_error("no device interface");
        }
        m_busResetDoneSubject.setDeviceObject(m_deviceInterface);
    } catch (...) {
        releaseLocalNode();
        return false;
    }
    m_docCtrl = new CTarnCMDocCtrl();
    return m_docCtrl->InitTarnCMDocCtrl();
}

bool CTarnCMApp::NetworkPresent() const {
    return m_seams.networkPresent ? m_seams.networkPresent() : CTarnCMBusContainer::networkPresent();
}

// ---- Small helpers ----

void CTarnCMApp::closeMenu() {
    if (m_menu != nullptr) CancelMenuTracking(m_menu, false, 1);
}

int CTarnCMApp::alertCode() const {
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->alertCode;
}

int CTarnCMApp::alertKind() const {
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->alertKind;
}

bool CTarnCMApp::studioConnected() {
    if (workerRunning()) return m_studioConnected;
    try {
        m_studioConnected = m_busContainer != nullptr && m_busContainer->isConnected();
    } catch (...) {
        m_studioConnected = false;  // a computer that cannot tell holds no connection worth showing
    }
    return m_studioConnected;
}

bool CTarnCMApp::workerRunning() const {
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->workerRunning;
}

std::string CTarnCMApp::errorMessage() const {
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->errorMessage;
}

void CTarnCMApp::setAlert(int kind, int code) {
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->alertKind = kind;
    m_state->alertCode = code;
}

void CTarnCMApp::setAlertDefaults(int kind, int code) {
    std::lock_guard<std::mutex> lock(m_state->mutex);
    if (m_state->alertKind == kAlertNone) m_state->alertKind = kind;
    if (m_state->alertCode == 0) m_state->alertCode = code;
}

bool CTarnCMApp::installOneShot(double seconds, EventLoopTimerProcPtr proc, EventLoopTimerRef* out) {
    EventLoopTimerRef timer = nullptr;
    if (InstallEventLoopTimer(GetMainEventLoop(), seconds, 0, proc, this, &timer) != noErr) return false;
    m_oneShots.push_back(timer);
    if (out != nullptr) *out = timer;
    return true;
}

namespace {

// A fired one-shot timer is done with: the core forgets and removes it.
void retire(std::vector<EventLoopTimerRef>& oneShots, EventLoopTimerRef timer) {
    std::erase(oneShots, timer);
    RemoveEventLoopTimer(timer);
}

}  // namespace

std::string CTarnCMApp::handOffPath() {
    const char* home = std::getenv("HOME");
    if (home == nullptr || *home == '\0') return {};
    return std::string(home) + "/Tarn/" + "cmsave.tnc";
}

void CTarnCMApp::saveHandOff(CTarnCMBusContainer* container, LoadState& state) {
    if (container == nullptr) return;
    const std::string path = handOffPath();
    if (path.empty()) {
        TarnTrace("TarnManager: HOME is not set; the configuration is not handed off\n");
        return;
    }
    try {
        container->saveConfiguration(path);
    } catch (...) {
        state.busy = false;
    }
}

// ---- Bus changes and the container ----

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
            self->SaveConfiguration();
            if ((self->m_busContainer != nullptr && self->m_busContainer->isConnected()) || self->m_fsWindow != nullptr) {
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
        failCreation(kNetworkGone);  // the alert says why: there is nothing to work with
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
    if (m_state->loading || (m_fsWindow == nullptr && m_busChangeCount > 0) || m_state->alertPending || m_busSuspended) {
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

// ---- Loading ----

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

namespace {

// Why a load that ended with an enabler's code failed: the enabler's words and, on a line of their own where the bus
// had no room for a device's streams, that device as the manager names devices.
int translateLoadFailure(ETarnCode value, CTarnCMBusContainer& container, std::string& message) {
    VelmorTarn::ITarnDevice* device = container.offendingDevice();
    const int code = translateCode(value, device, message);
    if (device == nullptr || code != VelmorTarn::failureCode<VelmorTarn::ETarnDeviceNoResources>()) return code;
    try {
        const std::string name = deviceNameOf(container, device->getGUID());
        if (!name.empty()) message += "\n" + formatText(localizedString("String.No.Room"), {name});
    } catch (...) {
        // A device that went away meanwhile is not named.
    }
    return code;
}

// Why a load that is not a rate change failed; below it, where the bus had no room for the streams, what the person
// can do about that (make room on the bus, or connect fewer devices in a program that connects them one by one:
// Yes only loads the same preset again), and the devices on the computer's other interfaces where this load's
// notice would have named them.
std::string withWhatCanBeDone(const std::string& why, int code, const LoadJob& job) {
    std::string message = why;
    if (code == VelmorTarn::failureCode<VelmorTarn::ETarnDeviceNoResources>())
        message = withLine(message, localizedString("String.No.Room.Hint"));
    if (job.nameElsewhere) message = withLine(message, devicesElsewhere(job.container));
    return message;
}

// The load itself, on the worker or (when no thread could be made) on the main thread.
void runLoad(LoadJob& job, void (*saveHandOff)(CTarnCMBusContainer*, CTarnCMApp::LoadState&)) {
    CTarnCMApp::LoadState& state = *job.state;
    if (job.container != nullptr) {
        int code = 0;
        std::string message;
        bool failed = true;
        try {
            // As the note and the notice asked the enabler: a spare device stands in for a missing one.
            job.container->loadConfiguration(job.configPath, kPresetLoadsAsTemplate);
            state.loadFinished = true;
            setConfigPathToPreference(job.configPath);
            setSampleRateToPreference(job.sampleRate);
            setRestoreGUIDToPreference(job.restoreGUID);
            savePreference();
            if (!job.onMainThread) saveHandOff(job.container, state);
            failed = false;
        } catch (std::exception& e) {
            code = translateException(e, message);
        } catch (long value) {
            code = translateLoadFailure(value, *job.container, message);
        } catch (...) {
            code = 1;
        }
        if (failed) {
            int kind = job.rateWindowOpen ? kAlertRateChangeFailed : kAlertConnectionFailed;
            if (!job.onMainThread && state.restoringRate) {
                kind = kAlertRateRestoreFailed;
                code = 1;
            }
            if (kind == kAlertConnectionFailed) message = withWhatCanBeDone(message, code, job);
            // Once why it failed is read (putting the network back names no device the load blamed), what the
            // network held before the load disconnected it is put back, and the last line says what it holds.
            const std::optional<VelmorTarn::PutBack> putBack = job.container->putNetworkBack();
            state.networkPutBack = networkPutBack(putBack);
            message = withLine(message, putBackNote(putBack, *job.container));
            state.loading = false;
            {
                std::lock_guard<std::mutex> lock(state.mutex);
                state.alertCode = code;
                state.errorMessage = message;
                state.alertKind = kind;
            }
            state.loadFailed = true;
            state.alertPending = true;
        }
    }
    saveHandOff(job.container, state);
    state.reconnect = false;
    state.loading = false;
    if (!job.onMainThread) state.restoringRate = false;
}

}  // namespace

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
                nameElsewhere};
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
                                                         m_restoreGUID, m_fsWindow != nullptr, false, nameElsewhere});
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

void CTarnCMApp::StartLoadConfigurationIdle(bool showWindow) {
    if (m_pbWindow != nullptr) return;
    try {
        if (showWindow) {
            m_pbWindow = makeDialogWindow<CTarnCMPBWindow>(CFSTR("ProgressBarDialog"));
            m_pbWindow->SetProgressBarTitle(m_presetName);
        }
        m_loadStartTicks = TickCount();
        if (m_progressTimer == nullptr &&
            InstallEventLoopTimer(GetMainEventLoop(), kProgressStep, 0, progressIdle, this, &m_progressTimer) != noErr) {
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
