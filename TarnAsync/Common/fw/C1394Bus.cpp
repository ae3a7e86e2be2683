/*
 * Guards the bus's public operations with its open state and passes the work on to C1394BusVars,
 * which holds the node list, topology and notifications. Open must succeed before the queries
 * reach that object; on a closed bus they return kIOReturnNotOpen, or false for the searches, and
 * leave the outputs untouched. Opening is a flag and not a count, so one Close ends it for all
 * users. St1394BusOpener builds on this by closing only a bus that it opened itself.
 */
#include "C1394Bus.h"

#include <new>

#include "C1394BusVars.h"
#include "C1394Interface.h"

namespace tarnasync {

C1394Bus::C1394Bus(C1394Interface* interface, IEEE1394BusObject bus) : m_interface(interface), m_busObject(bus) {
    try {
        m_vars = std::make_unique<C1394BusVars>(this, IOObjectOf(bus));
    } catch (const std::bad_alloc&) {
        // Running out of memory is turned into an SInt32, so callers have a single exception type
        // to catch for error codes.
        throw SInt32{memFullErr};
    }
}

// A virtual call in a destructor resolves to this class, so a derived class's Close is not reached
// from here.
C1394Bus::~C1394Bus() { Close(); }

C1394Interface* C1394Bus::GetInterfacePtr() const { return m_interface; }

IEEE1394BusObject C1394Bus::GetBusOID() const { return m_busObject; }

bool C1394Bus::IsOnline() const { return true; }

bool C1394Bus::IsOpen() const { return m_open; }

IOReturn C1394Bus::Open() {
    if (m_open) return kIOReturnSuccess;
    const IOReturn opened = m_vars->Open();
    // Set only after success, so a failed Open can simply be tried again.
    if (opened == kIOReturnSuccess) m_open = true;
    return opened;
}

IOReturn C1394Bus::Close() {
    if (!m_open) return kIOReturnSuccess;
    // The flag is still true while this runs, so IsOpen turns false only once the shutdown has
    // finished.
    m_vars->Close();
    m_open = false;
    return kIOReturnSuccess;
}

IOReturn C1394Bus::GetDeviceOIDList(UInt32 capacity, IEEE1394DeviceObject** devices, UInt32* count) {
    if (!IsOpen()) return kIOReturnNotOpen;
    return m_vars->GetDeviceOIDList(capacity, devices, count);
}

bool C1394Bus::SearchDeviceByGUID(UInt64 guid, IEEE1394DeviceObject** device) {
    return IsOpen() && m_vars->SearchDeviceByGUID(guid, device);
}

bool C1394Bus::SearchDeviceByNodeID(UInt16 nodeID, IEEE1394DeviceObject** device, UInt32* generation) {
    return IsOpen() && m_vars->SearchDeviceByNodeID(nodeID, device, generation);
}

IOReturn C1394Bus::GetLocalDeviceOID(IEEE1394DeviceObject** device) {
    if (!IsOpen()) return kIOReturnNotOpen;
    return m_vars->GetLocalDeviceOID(device);
}

IOReturn C1394Bus::GetBusID(UInt16* busID, UInt32* generation) {
    if (!IsOpen()) return kIOReturnNotOpen;
    // A constant answer: neither the controller nor C1394BusVars is asked.
    if (busID != nullptr) *busID = C1394Interface::kLocalBusID;
    if (generation != nullptr) *generation = 0;
    return kIOReturnSuccess;
}

IOReturn C1394Bus::GetResourceManagerNodeID(UInt16* nodeID, UInt32* generation) {
    if (!IsOpen()) return kIOReturnNotOpen;
    return m_vars->GetResourceManagerNodeID(nodeID, generation);
}

IOReturn C1394Bus::GetTopologyMap(TopologyMap* map) {
    if (!IsOpen()) return kIOReturnNotOpen;
    return m_vars->GetTopologyMap(map);
}

IOReturn C1394Bus::GetBusCycleTime(UInt32* busTime, UInt32* cycleTime) {
    if (!IsOpen()) return kIOReturnNotOpen;
    return m_vars->GetBusCycleTime(busTime, cycleTime);
}

IOReturn C1394Bus::ResetBus() {
    if (!IsOpen()) return kIOReturnNotOpen;
    return m_vars->ResetBus();
}

IOReturn C1394Bus::GetBusGeneration(UInt32* generation) {
    if (!IsOpen()) return kIOReturnNotOpen;
    return m_vars->GetBusGeneration(generation);
}

IOReturn C1394Bus::SetBusResetNotify(ResetNotify function, void* refcon) {
    if (!IsOpen()) return kIOReturnNotOpen;
    return m_vars->SetBusResetNotify(function, refcon);
}

IOReturn C1394Bus::ClearBusResetNotify(ResetNotify function, void* refcon) {
    if (!IsOpen()) return kIOReturnNotOpen;
    return m_vars->ClearBusResetNotify(function, refcon);
}

St1394BusOpener::St1394BusOpener(C1394Bus& bus, bool throwOnError) : m_bus(bus) {
    if (m_bus.IsOpen()) return;
    const IOReturn opened = m_bus.Open();
    if (opened == kIOReturnSuccess) {
        // Stays false when the bus was already open or the open failed, and the destructor then
        // leaves the bus alone.
        m_opened = true;
    } else if (throwOnError) {
        throw SInt32{opened};
    }
}

St1394BusOpener::~St1394BusOpener() {
    if (m_opened) m_bus.Close();
}

}  // namespace tarnasync
