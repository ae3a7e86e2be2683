// The core's life and the computer's own node: start-up on the node, its interest messages and bus-reset
// completions, the destructor, and the small helpers the core's other parts share (the alert members, the one-shot
// timers, the hand-off file). The bus-state machine is in CTarnCMAppBusState.cpp, the loads in
// CTarnCMAppLoading.cpp, the windows in CTarnCMAppWindows.cpp.
#include "CTarnCMApp.h"

#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <utility>

#include "AlertKind.h"
#include "C1394.h"
#include "C1394Bus.h"
#include "C1394Interface.h"
#include "CTarnCMBusContainer.h"
#include "CTarnCMDocCtrl.h"
#include "CTarnCMPBWindow.h"
#include "ETarnException.h"
#include "IOCFPlugIn.h"
#include "IOKitLib.h"
#include "TarnTrace.h"

namespace {

constexpr int kPlugInParameterError = 1008;

}  // namespace

// ---- Bus messages ----

void CTarnCMApp::BusEventObserver::event() {
    m_parent->BusChangeEvent(3.5);
}

// A suspended bus only raises m_busSuspended; the topology change that follows a reset clears it
// together with busy, which the bus-reset-done callback below sets. Each handled message first
// closes the menu, while other messages leave everything as it is.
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

// The base destructor may throw, hence noexcept(false), but a failing detach is swallowed here: an
// exception leaving a destructor during unwinding would end the program.
CTarnCMApp::BusResetDoneCallBackSubject::~BusResetDoneCallBackSubject() noexcept(false) {
    try {
        if (m_ref != nullptr) unSetDeviceObject(m_ref);
    } catch (...) {
    }
}

// Notification is turned on last, once the handler, the run loop and the reference constant are in
// place: callback finds its subject only through that constant. The dispatcher joins the run loop
// of the calling thread.
void CTarnCMApp::BusResetDoneCallBackSubject::setDeviceObject(IOFireWireLibDeviceRef ref) {
    m_ref = ref;
    (*ref)->SetBusResetDoneHandler(ref, callback);
    (*ref)->AddCallbackDispatcherToRunLoop(ref, CFRunLoopGetCurrent());
    (*ref)->SetRefCon(ref, this);
    (*ref)->TurnOnNotification(ref);
}

// Undoes setDeviceObject for the same interface. The empty case is tested before the mismatch, so
// releaseLocalNode may call this with a null interface after a start-up that never attached.
void CTarnCMApp::BusResetDoneCallBackSubject::unSetDeviceObject(IOFireWireLibDeviceRef ref) {
    if (m_ref == nullptr) return;  // nothing attached (start-up failed): nothing to undo
    if (ref != m_ref) throw ETarnCode{kPlugInParameterError};
    (*ref)->TurnOffNotification(ref);
    (*ref)->SetBusResetDoneHandler(ref, nullptr);
    (*ref)->RemoveCallbackDispatcherFromRunLoop(ref);
    // Marks the subject as detached, so the destructor, which runs after releaseLocalNode has
    // released the interface, does not use that interface again.
    m_ref = nullptr;
}

// The command is completed before the parent is looked at, so the bus reset is acknowledged even
// when there is no core to tell. Busy then stays set until a topology change, or another part of
// the core, clears it.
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

// The worker is waited for first, since it uses the container. Timers go before the windows and
// the node, because their procedures receive this core as a plain pointer.
CTarnCMApp::~CTarnCMApp() {
    const bool workerEnded = waitForWorker();
    if (!workerEnded) {
        // The worker still uses the container: leave both to it rather than pull the network from under it.
        TarnTrace("TarnManager: the loading worker did not end; its bus container is left\n");
        // Destroying a std::thread that is still joinable ends the program, so a worker that did
        // not finish has to be detached.
        m_loadThread.detach();
        m_busEventObserver.setSubject(nullptr, true);
        // With the pointer cleared, DeleteBusContainer below no longer reaches the container the
        // worker is using.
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

// Serves both the destructor and a start-up that failed half way: each step copes with a null
// pointer and leaves null behind, so a second call does nothing. The order runs from users to what
// they use: observer before subject, handler before device interface, device interface before
// plug-in.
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

// Follows the first interface and its first bus to the computer's own node. An early return leaves
// both outputs untouched; past that point the interface is handed out even when the status reports
// a failure, so the status must be checked before the device is used.
OSStatus CTarnCMApp::GetLocalOID(IEEE1394InterfaceObject** interface, IEEE1394DeviceObject** device) {
    C1394 root;
    IEEE1394InterfaceObject* interfaces[4] = {};
    UInt32 interfaceCount = 0;
    OSStatus status = root.GetInterfaceOIDList(4, interfaces, &interfaceCount);
    if (status != noErr) return status;
    if (interfaceCount == 0) return static_cast<OSStatus>(kIOReturnNoDevice);
    // Only the first interface is used, so the references to the others are given back: with a
    // count of 3, entries 1 and 2 are released. The bound of 4 keeps the loop inside the array if
    // the count is larger.
    for (UInt32 i = 1; i < interfaceCount && i < 4; ++i) {
        IOObjectRelease(static_cast<io_object_t>(reinterpret_cast<std::uintptr_t>(interfaces[i])));
    }
    auto controller = std::make_unique<C1394Interface>(interfaces[0]);
    std::vector<IEEE1394BusObject*> buses(511, nullptr);
    UInt32 busCount = 0;
    status = controller->GetBusOIDList(511, buses.data(), &busCount);
    // A list without buses succeeds with a count of 0; turning that into an error keeps the null
    // buses[0] from being used below.
    if (status == noErr && busCount == 0) status = static_cast<OSStatus>(kIOReturnNoDevice);
    if (status == noErr) {
        auto bus = std::make_unique<C1394Bus>(controller.get(), buses[0]);
        status = bus->GetLocalDeviceOID(device);
    }
    *interface = interfaces[0];
    return status;
}

// Any failure while attaching to the node is thrown to the one handler below, which gives back
// whatever was taken so far. The document controller is made only after the node is attached, and
// its own start-up decides the final answer.
bool CTarnCMApp::InitTarnCMApp() {
    try {
        IEEE1394InterfaceObject* interface = nullptr;
        IEEE1394DeviceObject* device = nullptr;
        if (GetLocalOID(&interface, &device) != noErr || device == nullptr) throw std::runtime_error("no local node");
        const auto service = static_cast<UInt32>(reinterpret_cast<std::uintptr_t>(device));
        m_ioKitSubject = new CIOKitNotificationSubject(service, "IOGeneralInterest");
        m_ioKitObserver = new IOKitNotificationCB(m_ioKitSubject, this);
        // Set before the handler is attached, since callback drops a completion that finds no
        // parent.
        m_busResetDoneSubject.m_parent = this;
        SInt32 score = 0;
        if (IOCreatePlugInInterfaceForService(service, kIOFireWireLibTypeID, kIOCFPlugInInterfaceID,
                                              &m_plugInInterface, &score) != KERN_SUCCESS ||
            m_plugInInterface == nullptr) {
            // Cleared so that releaseLocalNode does not destroy an interface that a failed call
            // may have left in the pointer.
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

bool CTarnCMApp::NetworkPresent() const { return networkPresence()(); }

// Returns a function by value that holds no pointer to this core, so a worker can go on calling it
// after the core is gone.
std::function<bool()> CTarnCMApp::networkPresence() const {
    if (m_seams.networkPresent) return m_seams.networkPresent;
    return &CTarnCMBusContainer::networkPresent;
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

// The container is asked only when no worker runs; otherwise the cached answer is returned without
// touching it.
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

// Kind and code are filled independently: with kind 4 and code 0 set, a call with 6 and 1005
// leaves kind 4 and gives it code 1005.
void CTarnCMApp::setAlertDefaults(int kind, int code) {
    std::lock_guard<std::mutex> lock(m_state->mutex);
    if (m_state->alertKind == kAlertNone) m_state->alertKind = kind;
    if (m_state->alertCode == 0) m_state->alertCode = code;
}

// The interval of 0 makes the timer fire once. It is listed in m_oneShots so the destructor can
// remove it before it fires on a deleted core; on failure nothing is listed and out is not
// written.
bool CTarnCMApp::installOneShot(double seconds, EventLoopTimerProcPtr proc, EventLoopTimerRef* out) {
    EventLoopTimerRef timer = nullptr;
    if (InstallEventLoopTimer(GetMainEventLoop(), seconds, 0, proc, this, &timer) != noErr) return false;
    m_oneShots.push_back(timer);
    if (out != nullptr) *out = timer;
    return true;
}


// With HOME set to /home/user the result is /home/user/Tarn/cmsave.tnc. The folder is neither
// checked nor created here.
std::string CTarnCMApp::handOffPath() {
    const char* home = std::getenv("HOME");
    if (home == nullptr || *home == '\0') return {};
    return std::string(home) + "/Tarn/" + "cmsave.tnc";
}

// Static, with the container and the state passed in, so it needs no live core. A save that throws
// is not reported to the caller; it only clears busy.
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

