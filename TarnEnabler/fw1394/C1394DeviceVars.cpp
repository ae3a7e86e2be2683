/*
 * Shares one state between the device objects that name the same bus and node, so that the node is
 * opened once for all of them. Two counts steer it: the device count decides how long a state
 * lives, the open count how long its interfaces do. CreateDeviceVars looks in the list before it
 * builds a state; the constructor hooks the notification, reads the GUID and looks for an AV/C
 * unit. Open then builds the interfaces and Close takes them down in the opposite order. The
 * release of the last device forces that close, unlists the state and deletes it.
 */
#include "C1394DeviceVars.h"

#include <new>

#include "BusyRetry.h"
#include "C1394Bus.h"
#include "C1394Device.h"
#include "ETarnException.h"
#include "FireWireIdentifiers.h"
#include "IEEE1394Handles.h"
#include "IOFireWireAVCLib.h"
#include "IOFireWireLib.h"
#include "IOKitLib.h"
#include "RegistryProperties.h"
#include "TarnStatus.h"
#include "TarnTrace.h"

using VelmorTarn::raise;

// Head of the list. A list node only points to its state: removing the node does not delete the
// state.
C1394DeviceVars::ListNode* C1394DeviceVars::s_deviceVarsList = nullptr;

// --- Shared-state list.

C1394DeviceVars* C1394DeviceVars::DeviceVarsListFind(C1394Bus* bus, IEEE1394DeviceObject* device) {
    // Both the bus and the node handle must match, so one handle under two buses has two states.
    for (ListNode* node = s_deviceVarsList; node != nullptr; node = node->next)
        if (node->state->m_bus == bus && node->state->m_handle == device) return node->state;
    return nullptr;
}

// Pushes at the head without looking for duplicates; CreateDeviceVars calls it only after a search
// found nothing. If the allocation throws, the head is unchanged.
void C1394DeviceVars::DeviceVarsListAdd(C1394DeviceVars* state) {
    s_deviceVarsList = new ListNode{s_deviceVarsList, state};
}

void C1394DeviceVars::DeviceVarsListRemove(C1394DeviceVars* state) {
    // Walks the links instead of the nodes, so the head and an inner node are unlinked by the same
    // assignment. A state that is not listed changes nothing.
    for (ListNode** link = &s_deviceVarsList; *link != nullptr; link = &(*link)->next) {
        if ((*link)->state != state) continue;
        ListNode* node = *link;
        *link = node->next;
        delete node;
        return;
    }
}

C1394DeviceVars* C1394DeviceVars::CreateDeviceVars(C1394Device* device) {
    C1394DeviceVars* state = DeviceVarsListFind(device->GetBusPtr(), device->GetDeviceOID());
    if (state == nullptr) {
        state = new C1394DeviceVars(device);
        // The new state is not in the list yet, so nothing else could delete it if the list node
        // cannot be allocated.
        try {
            DeviceVarsListAdd(state);
        } catch (...) {
            delete state;
            throw;
        }
    }
    // A new state starts at 0, so a found one and a new one are counted alike: the first device
    // makes it 1, the second 2.
    ++state->m_deviceCount;
    return state;
}

void C1394DeviceVars::ReleaseDeviceVars(C1394DeviceVars* state, C1394Device*) {
    if (state == nullptr) return;
    // With two devices the count drops to 1 and the state stays. With one left, the code below
    // tears it down.
    if (state->m_deviceCount >= 2) {
        --state->m_deviceCount;
        return;
    }
    if (state->m_openCount != 0) {
        // Close only tears down from a count of exactly 1. With three opens outstanding it would
        // merely count down to 2 and leave the node open.
        state->m_openCount = 1;
        state->Close();
    }
    // Unlisted before it is deleted, so that no later search can return a dangling pointer.
    DeviceVarsListRemove(state);
    delete state;
}

// --- Construction.

C1394DeviceVars::C1394DeviceVars(C1394Device* first) {
    m_notificationSubject =
        new CIOKitNotificationSubject(fw1394::IOObjectOf(first->GetDeviceOID()), kIOGeneralInterest);
    try {
        m_notificationObserver = new IOKitNotificationCB(m_notificationSubject, this);
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so the subject's
        // reference is given back here.
        m_notificationSubject->Release();
        m_notificationSubject = nullptr;
        throw;
    }
    // Set only once the observer exists; event() ignores messages as long as the bus is null.
    m_bus = first->GetBusPtr();
    m_handle = first->GetDeviceOID();
    m_firstDevice = first;
    try {
        const std::optional<UInt64> guid = fw1394::NumberProperty(fw1394::IOObjectOf(m_handle), fw1394::kGUIDKey);
        if (!guid) raise<VelmorTarn::ETarnDeviceException>();
        m_guid = *guid;
        // All ones stands for no GUID, as in GetGUID, so there is nothing to match a unit against.
        if (m_guid != ~UInt64{0}) findAVCUnit();
    } catch (...) {
        // No notification may reach a state that was never made.
        m_notificationSubject->Release();
        delete m_notificationObserver;
        throw;
    }
}

// Finds the AV/C unit service whose GUID equals the node's. When IOKit offers none, m_avcUnit
// stays 0 and Open skips its AV/C part.
void C1394DeviceVars::findAVCUnit() {
    mach_port_t master = MACH_PORT_NULL;
    if (IOMasterPort(MACH_PORT_NULL, &master) != KERN_SUCCESS) return;
    CFMutableDictionaryRef matching = IOServiceMatching("IOFireWireAVCUnit");
    if (matching == nullptr) return;
    io_iterator_t iterator = IO_OBJECT_NULL;
    // This call consumes the reference to the matching dictionary, so it is not released here.
    if (IOServiceGetMatchingServices(master, matching, &iterator) != KERN_SUCCESS) return;
    while (const io_service_t unit = IOIteratorNext(iterator)) {
        const std::optional<UInt64> guid = fw1394::NumberProperty(unit, fw1394::kGUIDKey);
        // Raising leaves the loop, so the unit and the iterator are both released first.
        if (!guid) {
            IOObjectRelease(unit);
            IOObjectRelease(iterator);
            raise<VelmorTarn::ETarnDeviceException>();
        }
        // The reference that IOIteratorNext returned passes to m_avcUnit and is kept until the
        // destructor; units that do not match are released at once.
        if (*guid == m_guid) {
            m_avcUnit = unit;
            break;
        }
        IOObjectRelease(unit);
    }
    IOObjectRelease(iterator);
}

// Does not close the interfaces: ReleaseDeviceVars has done that before it deletes the state.
C1394DeviceVars::~C1394DeviceVars() {
    // The subject's last reference unhooks it and detaches the observer.
    if (m_notificationSubject != nullptr) m_notificationSubject->Release();
    delete m_notificationObserver;
    if (m_avcUnit != 0) IOObjectRelease(m_avcUnit);
}

// --- Open and close.

void C1394DeviceVars::releaseInterfaces() {
    // Releases in the reverse order of making. Each pointer is tested and then cleared, so any
    // failing step of Open can call this, however far it got. It closes nothing; an opened
    // interface must be closed before.
    if (m_avcInterface != nullptr) (*m_avcInterface)->Release(m_avcInterface);
    m_avcInterface = nullptr;
    if (m_avcPlugIn != nullptr) IODestroyPlugInInterface(m_avcPlugIn);
    m_avcPlugIn = nullptr;
    if (m_deviceInterface != nullptr) (*m_deviceInterface)->Release(m_deviceInterface);
    m_deviceInterface = nullptr;
    if (m_devicePlugIn != nullptr) IODestroyPlugInInterface(m_devicePlugIn);
    m_devicePlugIn = nullptr;
}

// A failure to make the plug-in or the device interface comes back as a status, while later
// failures raise. The open count stays 0 until the end, so after either the next call starts from
// the beginning.
OSStatus C1394DeviceVars::Open() {
    if (m_openCount > 0) {
        ++m_openCount;
        return noErr;
    }
    SInt32 score = 0;
    IOCFPlugInInterface** plugIn = nullptr;
    const kern_return_t made = IOCreatePlugInInterfaceForService(
        fw1394::IOObjectOf(m_handle), fw1394::ConstantUUID(fw1394::kFireWireNodePlugInType), kIOCFPlugInInterfaceID,
        &plugIn, &score);
    // Stored before the result is checked, so that releaseInterfaces sees whatever was made.
    m_devicePlugIn = plugIn;
    if (made != KERN_SUCCESS) {
        TarnTrace("C1394DeviceVars::Open IOCreatePlugInInterfaceForService failed with code %x",
                  static_cast<unsigned>(made));
        releaseInterfaces();
        return made;
    }
    if (m_devicePlugIn == nullptr) return openErr;
    IOFireWireDeviceInterface_t** device = nullptr;
    const HRESULT queried = (*m_devicePlugIn)->QueryInterface(m_devicePlugIn, fw1394::kNodeDeviceInterfaceIID,
                                                              reinterpret_cast<LPVOID*>(&device));
    m_deviceInterface = device;
    if (queried != S_OK || m_deviceInterface == nullptr) {
        releaseInterfaces();
        return openErr;
    }

    // Another program holding the node answers exclusive access; it usually lets go within seconds.
    const OSStatus opened = fw1394::RetryWhile(
        kExclusiveOpenTries, kExclusiveOpenWaitMs,
        [](OSStatus status) { return status == kIOReturnExclusiveAccess; },
        [this] { return (*m_deviceInterface)->Open(m_deviceInterface); });
    if (opened != kIOReturnSuccess) {
        releaseInterfaces();
        raise<VelmorTarn::ETarnPluginException>();
    }
    // Callbacks are delivered on the run loop of the thread that makes the first open. The
    // interface is already open here, so a failure must close it before releasing it.
    if ((*m_deviceInterface)->AddCallbackDispatcherToRunLoop(m_deviceInterface, CFRunLoopGetCurrent()) !=
        kIOReturnSuccess) {
        (*m_deviceInterface)->Close(m_deviceInterface);
        releaseInterfaces();
        raise<VelmorTarn::ETarnPluginException>();
    }

    if (m_avcUnit != 0) {
        // By now the node is open and its dispatcher sits on the run loop, so both are undone
        // before the interfaces are released.
        const auto failAVC = [this] {
            (*m_deviceInterface)->RemoveCallbackDispatcherFromRunLoop(m_deviceInterface);
            (*m_deviceInterface)->Close(m_deviceInterface);
            releaseInterfaces();
            raise<VelmorTarn::ETarnPluginException>();
        };
        IOCFPlugInInterface** avcPlugIn = nullptr;
        const kern_return_t avcMade = IOCreatePlugInInterfaceForService(
            m_avcUnit, fw1394::ConstantUUID(fw1394::kAVCUnitPlugInType), kIOCFPlugInInterfaceID, &avcPlugIn, &score);
        m_avcPlugIn = avcPlugIn;
        if (avcMade != KERN_SUCCESS || m_avcPlugIn == nullptr) failAVC();
        IOFireWireAVCLibUnitInterface** avc = nullptr;
        const HRESULT avcQueried = (*m_avcPlugIn)->QueryInterface(m_avcPlugIn, fw1394::kAVCUnitInterfaceIID,
                                                                  reinterpret_cast<LPVOID*>(&avc));
        if (avcQueried != S_OK || avc == nullptr) failAVC();
        m_avcInterface = avc;
        if ((*m_avcInterface)->Open(m_avcInterface) != kIOReturnSuccess) failAVC();
    }
    m_openCount = 1;
    return noErr;
}

OSStatus C1394DeviceVars::Close() {
    if (m_openCount == 0) return noErr;
    // Three opens need three closes: 3 and 2 only count down, and the call that finds 1 goes on to
    // close.
    if (m_openCount > 1) {
        --m_openCount;
        return noErr;
    }
    // The AV/C unit was opened last and is closed first, while the device interface still exists.
    if (m_avcUnit != 0 && m_avcInterface != nullptr) (*m_avcInterface)->Close(m_avcInterface);
    if (m_deviceInterface != nullptr) {
        (*m_deviceInterface)->RemoveCallbackDispatcherFromRunLoop(m_deviceInterface);
        (*m_deviceInterface)->Close(m_deviceInterface);
    }
    releaseInterfaces();
    m_openCount = 0;
    return noErr;
}

OSStatus C1394DeviceVars::GetGUID(UInt64* guid) const {
    // The GUID is known from construction on, but it is given out only while the node is open.
    if (!isOpen()) return kTarnDeviceNotOpen;
    if (guid != nullptr) *guid = m_guid;
    // An all-ones GUID is still written to the caller, together with the not-found status.
    return m_guid == ~UInt64{0} ? static_cast<OSStatus>(kIOReturnNotFound) : noErr;
}

void C1394DeviceVars::CloseC1394DeviceObjects() {
    // Walks a copy, because a close that leads to removeDevice would otherwise erase the list
    // element the loop stands on.
    for (C1394Device* device : std::list<C1394Device*>(m_devices)) device->close();
}

void C1394DeviceVars::HandleTopologyChangeEvent() {
    IEEE1394DeviceObject* found = nullptr;
    const bool searched = m_bus != nullptr && m_bus->SearchDeviceByGUID(m_guid, &found);
    TarnTrace("C1394DeviceVars::HandleTopologyChangeEvent(): OID Was %p Now %p Found %d\n",
              static_cast<void*>(m_handle), static_cast<void*>(found), searched ? 1 : 0);
}

// --- Notifications of the node's service.

C1394DeviceVars::IOKitNotificationCB::IOKitNotificationCB(CIOKitNotificationSubject* subject, C1394DeviceVars* owner)
    : CIOKitNotificationObserver(subject, false), m_owner(owner) {}

void C1394DeviceVars::IOKitNotificationCB::event() {
    C1394Bus* bus = m_owner->m_bus;
    if (bus == nullptr) return;
    switch (m_notificationSubject->getMessageType()) {
        case kIOFWMessageServiceIsRequestingClose:
            TarnTrace(
                "C1394DeviceVars::IOKitNotificationCB::event(): kIOFWMessageServiceIsRequestingClose event\n");
            // A close request recaches the bus only when the bus reports a changed topology map;
            // the topology message below does so without asking.
            if (bus->isChangedTopologyMap() == 1) bus->RecacheBusParameters();
            break;
        case kIOFWMessageTopologyChanged:
            bus->RecacheBusParameters();
            break;
        default:
            break;
    }
}
