/*
 * Reaches the FireWire bus through the computer's own node. The constructor finds that node and
 * makes its device interface, open() opens it and starts the bus-reset callbacks, and the absolute
 * transfers then go out through it. Before open() they answer notOpenErr. The controller's handle
 * also serves as the handle of its one bus, which is what the bus queries return. The destructor
 * disposes of the address spaces, closes, and then releases what the constructor made.
 */
#include "C1394Interface.h"

#include <vector>

#include "BusyRetry.h"
#include "C1394Bus.h"
#include "DeviceCompareSwap.h"
#include "ETarnException.h"
#include "FireWireAddress.h"
#include "FireWireIdentifiers.h"
#include "IEEE1394Handles.h"
#include "IOFireWireLib.h"
#include "IOKitLib.h"
#include "TarnTrace.h"

using VelmorTarn::raise;

C1394Interface::C1394Interface(IEEE1394InterfaceObject* handle) : m_handle(handle) {
    // The destructor does not run when the constructor throws, so each failing step cleans up
    // here, in the reverse order of making. The caller passes the function that raises, since the
    // last check uses another exception than the others.
    const auto fail = [this](auto raiseFailure) {
        if (m_device != nullptr) (*m_device)->Release(m_device);
        m_device = nullptr;
        if (m_plugIn != nullptr) IODestroyPlugInInterface(m_plugIn);
        m_plugIn = nullptr;
        if (m_localNode != IO_OBJECT_NULL) IOObjectRelease(m_localNode);
        m_localNode = IO_OBJECT_NULL;
        raiseFailure();
    };
    const auto comms = [] { raise<VelmorTarn::ETarnCommsException>(); };

    // The computer's own node is the controller's first child in the service plane.
    io_iterator_t children = IO_OBJECT_NULL;
    if (IORegistryEntryGetChildIterator(fw1394::IOObjectOf(m_handle), kIOServicePlane, &children) != KERN_SUCCESS)
        fail(comms);
    // The reference that IOIteratorNext returns is kept in m_localNode for the life of the object;
    // the iterator is not needed after this.
    m_localNode = IOIteratorNext(children);
    IOObjectRelease(children);
    if (m_localNode == IO_OBJECT_NULL) fail(comms);

    SInt32 score = 0;
    IOCFPlugInInterface** plugIn = nullptr;
    const kern_return_t made = IOCreatePlugInInterfaceForService(
        m_localNode, fw1394::ConstantUUID(fw1394::kFireWireNodePlugInType), kIOCFPlugInInterfaceID, &plugIn, &score);
    // Stored before the check, so that fail() can destroy it. The device interface below is
    // handled the same way.
    m_plugIn = plugIn;
    if (made != KERN_SUCCESS || m_plugIn == nullptr) fail(comms);

    IOFireWireDeviceInterface_t** device = nullptr;
    const HRESULT queried = (*m_plugIn)->QueryInterface(m_plugIn, fw1394::kControllerDeviceInterfaceIID,
                                                        reinterpret_cast<LPVOID*>(&device));
    m_device = device;
    if (queried != S_OK || m_device == nullptr) fail(comms);
    if (!(*m_device)->InterfaceIsInited(m_device)) fail([] { raise<VelmorTarn::ETarnParamError>(); });
}

// The order matters: the address spaces were made through m_device and must go while it still
// exists, and the interface is closed before its last release.
C1394Interface::~C1394Interface() noexcept {
    while (m_addressSpaces != nullptr) DisposeAddressSpace(m_addressSpaces);
    if (isOpen()) {
        const OSStatus status = fw1394::RetryWhileBusy([this] { return close(); });
        if (status != noErr) TarnTrace("C1394Interface::~C1394Interface close failed %d\n", static_cast<int>(status));
    }
    // A successful close() has already cleared the subject. A device still set here is taken off
    // before the interface behind it is released.
    if (m_busResetSubject.getDeviceObject() != nullptr) m_busResetSubject.unSetDeviceObject(m_device);
    if (m_device != nullptr) (*m_device)->Release(m_device);
    if (m_plugIn != nullptr) IODestroyPlugInInterface(m_plugIn);
    if (m_localNode != IO_OBJECT_NULL) IOObjectRelease(m_localNode);
}

IEEE1394InterfaceObject* C1394Interface::GetInterfaceOID() const { return m_handle; }

bool C1394Interface::IsOnline() const { return true; }

bool C1394Interface::isOpen() const { return m_open != 0; }

OSStatus C1394Interface::open() {
    if (m_open) return noErr;
    // A failed open returns its status with no callback installed and m_open unset, so it can be
    // tried again.
    if (const IOReturn status = (*m_device)->Open(m_device); status != kIOReturnSuccess) return status;
    m_busResetSubject.setDeviceObject(m_device);
    m_open = 1;
    return noErr;
}

OSStatus C1394Interface::close() {
    if (!m_open) return noErr;
    // The callbacks are taken off while the interface is still open, the reverse of open().
    m_busResetSubject.unSetDeviceObject(m_device);
    (*m_device)->Close(m_device);
    m_open = 0;
    return noErr;
}

OSStatus C1394Interface::GetBusOIDList(UInt32 capacity, IEEE1394BusObject** list, UInt32* count) const {
    // There is one bus, so the count is 1 whatever the capacity. A caller can pass capacity 0 or a
    // null list to ask for the count alone.
    if (count != nullptr) *count = 1;
    if (capacity >= 1 && list != nullptr) list[0] = reinterpret_cast<IEEE1394BusObject*>(m_handle);
    return noErr;
}

// Makes a temporary bus object for each listed bus and compares its ID. The outputs are written
// only on a match; when nothing matches they keep their old contents and the result is false.
bool C1394Interface::SearchBusByBusID(UInt16 busID, IEEE1394BusObject** bus, UInt32* generation) const {
    constexpr UInt32 kBusListCapacity = 1023;
    std::vector<IEEE1394BusObject*> buses(kBusListCapacity, nullptr);
    UInt32 count = 0;
    if (GetBusOIDList(kBusListCapacity, buses.data(), &count) != noErr) return false;
    for (UInt32 i = 0; i < count && i < kBusListCapacity; ++i) {
        C1394Bus candidate(const_cast<C1394Interface*>(this), buses[i]);
        // Declared after the candidate, so it is destroyed before the bus object it points to, at
        // the end of each turn and on the early return.
        CAutoOpener<C1394Bus> opener(&candidate);
        UInt16 id = 0;
        UInt32 busGeneration = 0;
        if (candidate.GetBusID(&id, &busGeneration) == noErr && id == busID) {
            if (bus != nullptr) *bus = buses[i];
            if (generation != nullptr) *generation = busGeneration;
            return true;
        }
    }
    return false;
}

OSStatus C1394Interface::GetLocalBusOID(IEEE1394BusObject** bus) const {
    if (bus != nullptr) *bus = reinterpret_cast<IEEE1394BusObject*>(m_handle);
    return noErr;
}

OSStatus C1394Interface::GetBusConfigGeneration(UInt32* generation) const {
    if (generation != nullptr) *generation = 0;
    return noErr;
}

OSStatus C1394Interface::SetBusConfigChangedNotify(ConfigChangedCallback, void*) { return noErr; }

OSStatus C1394Interface::ClearBusConfigChangedNotify(ConfigChangedCallback, void*) { return noErr; }

IEEE1394DeviceObject* C1394Interface::GetLocalNodeOID() const {
    return fw1394::HandleOf<IEEE1394DeviceObject>(m_localNode);
}

// The null device object tells IOFireWireLib that the address itself names the node. TRUE with the
// generation makes the transfer fail after a bus reset, when the same node number may belong to
// another device.
OSStatus C1394Interface::ReadQuadletAbsolute(UInt64 address, UInt32 generation, UInt32* value) const {
    if (!m_open) return notOpenErr;
    const FWAddress target = fw1394::AbsoluteFWAddress(address);
    return (*m_device)->ReadQuadlet(m_device, IO_OBJECT_NULL, &target, value, TRUE, generation);
}

// size goes both ways: the bytes wanted on entry, the bytes actually read on return.
OSStatus C1394Interface::ReadBlockAbsolute(UInt64 address, UInt32 generation, UInt32* size, UInt8* buffer) const {
    if (!m_open) return notOpenErr;
    const FWAddress target = fw1394::AbsoluteFWAddress(address);
    return (*m_device)->Read(m_device, IO_OBJECT_NULL, &target, buffer, size, TRUE, generation);
}

OSStatus C1394Interface::WriteQuadletAbsolute(UInt64 address, UInt32 generation, UInt32 value) const {
    if (!m_open) return notOpenErr;
    const FWAddress target = fw1394::AbsoluteFWAddress(address);
    return (*m_device)->WriteQuadlet(m_device, IO_OBJECT_NULL, &target, value, TRUE, generation);
}

// As with the block read, size holds the bytes to send on entry and the bytes written on return.
OSStatus C1394Interface::WriteBlockAbsolute(UInt64 address, UInt32 generation, UInt32* size,
                                            const UInt8* buffer) const {
    if (!m_open) return notOpenErr;
    const FWAddress target = fw1394::AbsoluteFWAddress(address);
    return (*m_device)->Write(m_device, IO_OBJECT_NULL, &target, buffer, size, TRUE, generation);
}

OSStatus C1394Interface::CompareAndSwapAbsolute(UInt64 address, UInt32 generation, UInt32 expected, UInt32 newValue,
                                                UInt32* oldValue) const {
    if (!m_open) return notOpenErr;
    // The values go by address with their size, 4 bytes here and 8 in the overload below, so one
    // helper serves both widths.
    return fw1394::DeviceCompareSwap(m_device, IO_OBJECT_NULL, fw1394::AbsoluteFWAddress(address), &expected,
                                     &newValue, oldValue, sizeof(UInt32), TRUE, generation);
}

OSStatus C1394Interface::CompareAndSwapAbsolute(UInt64 address, UInt32 generation, UInt64 expected, UInt64 newValue,
                                                UInt64* oldValue) const {
    if (!m_open) return notOpenErr;
    return fw1394::DeviceCompareSwap(m_device, IO_OBJECT_NULL, fw1394::AbsoluteFWAddress(address), &expected,
                                     &newValue, oldValue, sizeof(UInt64), TRUE, generation);
}
