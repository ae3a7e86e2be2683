/*
 * Keeps what is known of one FireWire bus between resets and answers queries about it under a
 * single mutex. Opening reads the generation, builds the handle list and then starts the worker;
 * closing stops the worker before it frees the handles. While the reset timer exists, most queries
 * answer kBusResetStatus, so callers do not mix node numbers of two generations. Devices hold
 * handles by reference count, and a handle whose node has left stays in the list until its last
 * holder detaches. Handle pointers that come in from outside are checked against the list before
 * they are used.
 */
#include "C1394BusVars.h"

#include <algorithm>

#include "FireWireStatus.h"
#include "IEEE1394DeviceObject.h"

namespace tarnasync {

namespace {

// Speed codes of the "FireWire Speed" property: S100, S200, S400, S800.
constexpr UInt32 kSpeedMbps[] = {100, 200, 400, 800};

}  // namespace

// A destructor does not run for an object whose constructor throws, so the catch block gives back
// the port, the notification and the local node itself before it passes the code on.
C1394BusVars::C1394BusVars(C1394Bus* owner, io_object_t controller) : m_owner(owner), m_controller(controller) {
    m_local.Open(controller, kIOReturnError);
    try {
        m_notifyPort = IONotificationPortCreate(kIOMasterPortDefault);
        if (m_notifyPort == nullptr) throw SInt32{kIOReturnError};
        // The platform keeps this object's address as refcon, so the object must stay in place
        // until the notification is released. Messages are handled only once StartWorker has put
        // the port's source on the worker's run loop.
        const kern_return_t added = IOServiceAddInterestNotification(m_notifyPort, m_local.node, kIOGeneralInterest,
                                                                     &BusResetCallback, this, &m_notification);
        if (added != KERN_SUCCESS) throw SInt32{added};
        if (m_notification == IO_OBJECT_NULL) throw SInt32{kIOReturnInternalError};
    } catch (...) {
        ReleaseResources();
        throw;
    }
}

C1394BusVars::~C1394BusVars() {
    // Close comes first because the worker's run loop still uses the port's source, which
    // ReleaseResources destroys.
    Close();
    ReleaseResources();
}

// Works on a half-built object too: what was never obtained is still null and is skipped, and what
// is released is set back to null.
void C1394BusVars::ReleaseResources() {
    if (m_notification != IO_OBJECT_NULL) IOObjectRelease(m_notification);
    m_notification = IO_OBJECT_NULL;
    if (m_notifyPort != nullptr) IONotificationPortDestroy(m_notifyPort);
    m_notifyPort = nullptr;
    m_local.Release();
}

// Opening an open bus succeeds without counting, so one Close ends it however often Open was
// called.
IOReturn C1394BusVars::Open() {
    {
        StBusVarsLocker lock(*this);
        if (m_open) return kIOReturnSuccess;
        const IOReturn opened = (*m_local.device)->Open(m_local.device);
        if (opened != kIOReturnSuccess) return opened;
        IOReturn result = (*m_local.device)->GetBusGeneration(m_local.device, &m_generation);
        if (result == kIOReturnSuccess) result = UpdateDeviceOIDList();
        if (result != kIOReturnSuccess) {
            // The update may have failed after some handles were made; they go before the
            // interface they belong to is closed.
            DeleteAllDevices();
            (*m_local.device)->Close(m_local.device);
            return result;
        }
    }
    // The worker's start-up handshake runs without the lock: its thread takes it for every message.
    const IOReturn started = StartWorker();
    StBusVarsLocker lock(*this);
    if (started != kIOReturnSuccess) {
        DeleteAllDevices();
        (*m_local.device)->Close(m_local.device);
        return started;
    }
    // Set last: until the worker runs, queries answer kIOReturnNotOpen and BusResetCallback
    // ignores messages.
    m_open = true;
    return kIOReturnSuccess;
}

void C1394BusVars::Close() {
    {
        StBusVarsLocker lock(*this);
        // A second Close ends here, which lets the destructor call it whether or not the client
        // already did.
        if (!m_open) return;
        // Closed first, so a reset message that the worker still handles finds nothing to do.
        m_open = false;
    }
    // Called without the lock, because the worker's shutdown step takes it to release the reset
    // timer.
    StopWorker();
    StBusVarsLocker lock(*this);
    // With the worker stopped no round of notifications is running, so registrations and handles
    // can go. Registrations do not survive into the next Open.
    m_notifications.clear();
    DeleteAllDevices();
    (*m_local.device)->Close(m_local.device);
}

IOReturn C1394BusVars::GetBusGeneration(UInt32* generation) {
    StBusVarsLocker lock(*this);
    if (!m_open) return kIOReturnNotOpen;
    // The timer exists from the reset message until a node-list update succeeds; in that time
    // m_generation may still be the old one.
    if (ResetPending()) return kBusResetStatus;
    if (generation != nullptr) *generation = m_generation;
    return kIOReturnSuccess;
}

IOReturn C1394BusVars::GetTopologyMap(TopologyMap* map) {
    StBusVarsLocker lock(*this);
    if (!m_open) return kIOReturnNotOpen;
    if (ResetPending()) return kBusResetStatus;
    if (map != nullptr) *map = m_topology;
    return kIOReturnSuccess;
}

IOReturn C1394BusVars::GetLocalDeviceOID(IEEE1394DeviceObject** device) {
    StBusVarsLocker lock(*this);
    if (!m_open) return kIOReturnNotOpen;
    // A list without a local node is reported like a reset under way.
    if (ResetPending() || m_localDevice == nullptr) return kBusResetStatus;
    if (device != nullptr) *device = m_localDevice;
    return kIOReturnSuccess;
}

IOReturn C1394BusVars::GetIRMNodeOID(IEEE1394DeviceObject** device, UInt32* generation) {
    StBusVarsLocker lock(*this);
    if (!m_open) return kIOReturnNotOpen;
    if (ResetPending() || m_irmDevice == nullptr) return kBusResetStatus;
    if (device != nullptr) *device = m_irmDevice;
    if (generation != nullptr) *generation = m_generation;
    return kIOReturnSuccess;
}

IOReturn C1394BusVars::GetResourceManagerNodeID(UInt16* nodeID, UInt32* generation) {
    StBusVarsLocker lock(*this);
    if (!m_open) return kIOReturnNotOpen;
    if (ResetPending() || m_irmDevice == nullptr) return kBusResetStatus;
    // An IRM handle can be kept for its holders after the node left; its node number then no
    // longer counts, and the answer is kIOReturnNotFound instead of kBusResetStatus.
    if (!m_irmDevice->IsOnline()) return kIOReturnNotFound;
    if (nodeID != nullptr) *nodeID = m_irmDevice->NodeID();
    if (generation != nullptr) *generation = m_generation;
    return kIOReturnSuccess;
}

// The caller holds the lock and keeps it through its change, so the handle returned in irm cannot
// be deleted meanwhile. A caller that read generation 7 is turned away once the list stands at 8.
IOReturn C1394BusVars::IRMForChangeLocked(UInt32 generation, IEEE1394DeviceObject** irm) {
    if (!m_open) return kIOReturnNotOpen;
    if (ResetPending() || generation != m_generation || m_irmDevice == nullptr) return kBusResetStatus;
    *irm = m_irmDevice;
    return kIOReturnSuccess;
}

IOReturn C1394BusVars::GetBusCycleTime(UInt32* busTime, UInt32* cycleTime) {
    StBusVarsLocker lock(*this);
    if (!m_open) return kIOReturnNotOpen;
    if (ResetPending()) return kBusResetStatus;
    return (*m_local.device)->GetBusCycleTime(m_local.device, busTime, cycleTime);
}

// Allowed while a reset is pending. Nothing is changed here: the list and generation follow later,
// through BusResetCallback and the timer.
IOReturn C1394BusVars::ResetBus() {
    StBusVarsLocker lock(*this);
    if (!m_open) return kIOReturnNotOpen;
    return (*m_local.device)->BusReset(m_local.device);
}

// On false the output is left untouched. A handle that is only kept for its holders counts as not
// found.
bool C1394BusVars::SearchDeviceByGUID(UInt64 guid, IEEE1394DeviceObject** device) {
    StBusVarsLocker lock(*this);
    if (!m_open || ResetPending()) return false;
    IEEE1394DeviceObject* found = FindByGUID(guid);
    if (found == nullptr || !found->IsOnline()) return false;
    if (device != nullptr) *device = found;
    return true;
}

bool C1394BusVars::SearchDeviceByNodeID(UInt16 nodeID, IEEE1394DeviceObject** device, UInt32* generation) {
    StBusVarsLocker lock(*this);
    if (!m_open || ResetPending()) return false;
    IEEE1394DeviceObject* found = FindByNodeID(nodeID);
    if (found == nullptr || !found->IsOnline()) return false;
    if (device != nullptr) *device = found;
    if (generation != nullptr) *generation = m_generation;
    return true;
}

// Counts all online nodes even beyond capacity: with three online and capacity 2, two handles are
// stored and count is 3. A caller can therefore pass null devices first to learn the size it
// needs.
IOReturn C1394BusVars::GetDeviceOIDList(UInt32 capacity, IEEE1394DeviceObject** devices, UInt32* count) {
    StBusVarsLocker lock(*this);
    if (!m_open) return kIOReturnNotOpen;
    if (ResetPending()) return kBusResetStatus;
    UInt32 online = 0;
    for (IEEE1394DeviceObject* device = m_devices; device != nullptr; device = device->Next()) {
        if (!device->IsOnline()) continue;
        if (devices != nullptr && online < capacity) devices[online] = device;
        ++online;
    }
    if (count != nullptr) *count = online;
    return kIOReturnSuccess;
}

// Function and refcon together identify a registration. The same pair is kept once, while the same
// function with another refcon is a separate entry.
IOReturn C1394BusVars::SetBusResetNotify(C1394Bus::ResetNotify function, void* refcon) {
    StBusVarsLocker lock(*this);
    if (!m_open) return kIOReturnNotOpen;
    const auto same = [&](const ResetNotification& n) { return n.function == function && n.refcon == refcon; };
    if (std::none_of(m_notifications.begin(), m_notifications.end(), same))
        m_notifications.push_back({function, refcon});
    return kIOReturnSuccess;
}

// The worker calls from a copy of the list, so it asks here before each call whether the entry
// still stands.
bool C1394BusVars::IsRegistered(const ResetNotification& notification) const {
    return std::any_of(m_notifications.begin(), m_notifications.end(), [&](const ResetNotification& n) {
        return n.function == notification.function && n.refcon == notification.refcon;
    });
}

// The entry is erased before the wait, so the worker's IsRegistered check stops any later call of
// it while this thread waits for the current one.
IOReturn C1394BusVars::ClearBusResetNotify(C1394Bus::ResetNotify function, void* refcon) {
    // A unique_lock, as the condition variable must release the mutex while waiting; the worker
    // needs it to clear m_delivering.
    std::unique_lock lock(m_lock);
    if (!m_open) return kIOReturnNotOpen;
    const auto same = [&](const ResetNotification& n) { return n.function == function && n.refcon == refcon; };
    const auto it = std::find_if(m_notifications.begin(), m_notifications.end(), same);
    if (it != m_notifications.end()) m_notifications.erase(it);
    // The refcon may be freed once this returns: wait until a call of it already under way has ended (unless that
    // call is the one clearing it).
    if (m_deliveringThread != std::this_thread::get_id())
        m_delivered.wait(lock, [&] { return !same(m_delivering); });
    return kIOReturnSuccess;
}

// --- What devices ask of their handles.

IOReturn C1394BusVars::CheckDeviceLocked(const IEEE1394DeviceObject* device) const {
    // The order matters to callers: a closed bus and a pending reset are reported before the
    // handle is looked at, and the handle is only compared with the list, so a stale pointer
    // yields kIOReturnBadArgument.
    if (!m_open) return kIOReturnNotOpen;
    if (ResetPending()) return kBusResetStatus;
    if (!IsValidDeviceOID(device)) return kIOReturnBadArgument;
    return kIOReturnSuccess;
}

void C1394BusVars::AttachDevice(IEEE1394DeviceObject* device) {
    StBusVarsLocker lock(*this);
    // An unknown handle is ignored without a report, so a device that attaches late takes no
    // reference.
    if (m_open && IsValidDeviceOID(device)) device->IncreaseReference();
}

void C1394BusVars::DetachDevice(IEEE1394DeviceObject* device) {
    StBusVarsLocker lock(*this);
    if (!IsValidDeviceOID(device)) return;
    // An online handle stays listed at count 0, ready for the next device. Only one that is both
    // unheld and offline is unlinked and deleted.
    if (device->DecreaseReference() != 0 || device->IsOnline()) return;
    // The node left while this device held it: the handle goes with its last holder.
    if (m_devices == device) {
        m_devices = device->Next();
    } else {
        for (IEEE1394DeviceObject* d = m_devices; d != nullptr; d = d->Next()) {
            if (d->Next() == device) {
                d->SetNext(device->Next());
                break;
            }
        }
    }
    // These two point into the list without holding a reference. Cleared, they make the queries
    // answer kBusResetStatus instead of handing out a deleted handle.
    if (m_localDevice == device) m_localDevice = nullptr;
    if (m_irmDevice == device) m_irmDevice = nullptr;
    delete device;
}

bool C1394BusVars::IsDeviceOnline(IEEE1394DeviceObject* device) {
    StBusVarsLocker lock(*this);
    // During a reset every device counts as offline, whatever its handle says.
    return m_open && !ResetPending() && IsValidDeviceOID(device) && device->IsOnline();
}

IOReturn C1394BusVars::GetDeviceGUID(IEEE1394DeviceObject* device, UInt64* guid) {
    StBusVarsLocker lock(*this);
    const IOReturn checked = CheckDeviceLocked(device);
    if (checked != kIOReturnSuccess) return checked;
    if (guid != nullptr) *guid = device->GUID();
    // The GUID is written in either case; the status tells whether the node really supplied one.
    return device->HasGUID() ? kIOReturnSuccess : kIOReturnNotFound;
}

IOReturn C1394BusVars::GetDeviceSpeed(IEEE1394DeviceObject* device, UInt32* mbps) {
    StBusVarsLocker lock(*this);
    // Zeroed before any check, so every failure leaves 0 in the output.
    if (mbps != nullptr) *mbps = 0;
    const IOReturn checked = CheckDeviceLocked(device);
    if (checked != kIOReturnSuccess) return checked;
    const UInt32 code = device->SpeedCode();
    if (code == IEEE1394DeviceObject::kNoSpeed) return kIOReturnError;
    // Code 2 gives 400 Mbps; code 4 lies past the four table entries and is refused.
    if (code >= std::size(kSpeedMbps)) return kIOReturnUnsupported;
    if (mbps != nullptr) *mbps = kSpeedMbps[code];
    return kIOReturnSuccess;
}

IOReturn C1394BusVars::GetDeviceNodeID(IEEE1394DeviceObject* device, UInt16* nodeID, UInt32* generation) {
    StBusVarsLocker lock(*this);
    const IOReturn checked = CheckDeviceLocked(device);
    if (checked != kIOReturnSuccess) return checked;
    if (!device->IsOnline()) return kIOReturnOffline;
    if (nodeID != nullptr) *nodeID = device->NodeID();
    if (generation != nullptr) *generation = m_generation;
    return kIOReturnSuccess;
}

// Does not go through CheckDeviceLocked: a pending reset alone does not refuse the open, only a
// handle that is offline or not listed.
IOReturn C1394BusVars::OpenDevice(IEEE1394DeviceObject* device) {
    StBusVarsLocker lock(*this);
    if (!m_open) return kIOReturnNotOpen;
    if (!IsValidDeviceOID(device)) return kIOReturnBadArgument;
    if (!device->IsOnline()) return kIOReturnOffline;
    return device->Open();
}

void C1394BusVars::CloseDevice(IEEE1394DeviceObject* device) {
    StBusVarsLocker lock(*this);
    if (m_open && IsValidDeviceOID(device)) device->Close();
}

}  // namespace tarnasync
