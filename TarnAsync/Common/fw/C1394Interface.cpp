/*
 * Opens a controller's device interface and runs synchronous transactions through it at absolute
 * bus addresses. Open must succeed first, since each transaction checks IsOpen before it fetches
 * the device from m_vars. The transaction methods split the 64-bit address with fwAddressOf and
 * pass on the caller's generation, so address and generation must come from the same bus state.
 * The bus queries present the controller itself as the one bus, with a configuration that does not
 * change. Destruction empties the list of address spaces before closing the device.
 */
#include "C1394Interface.h"

#include <algorithm>
#include <vector>

#include "BusByteOrder.h"
#include "C1394Bus.h"
#include "C1394InterfaceVars.h"
#include "DeviceCompareSwap.h"
#include "IOKitLib.h"
#include "MacErrors.h"

namespace tarnasync {

namespace {

// Each cast keeps the low bits of its shift: 0xFFC2FFFFF0000400 becomes {0xFFC2, 0xFFFF,
// 0xF0000400}.
FWAddress fwAddressOf(UInt64 address) {
    return FWAddress{static_cast<UInt16>(address >> 48), static_cast<UInt16>(address >> 32),
                     static_cast<UInt32>(address)};
}

// Every absolute transaction addresses the node ID inside the address (no target service) and fails on a reset.
constexpr io_object_t kNoTarget = IO_OBJECT_NULL;
// A bus reset can renumber the nodes, so an address built before it might reach a different node
// afterwards.
constexpr Boolean kFailOnReset = true;

}  // namespace

C1394Interface::C1394Interface(C1394* owner, IEEE1394InterfaceObject interfaceObject)
    : m_owner(owner),
      m_interfaceObject(interfaceObject),
      m_vars(std::make_unique<C1394InterfaceVars>(this, IOObjectOf(interfaceObject))) {}

C1394Interface::~C1394Interface() {
    // Takes the head of the list afresh on each pass and releases the lock before disposing of it.
    // The loop ends only when m_spaces is null, so DisposeAddressSpace has to unlink the space it
    // is given.
    for (;;) {
        IEEE1394AddressSpace* space = nullptr;
        {
            std::lock_guard lock(m_vars->m_spacesLock);
            space = m_vars->m_spaces;
        }
        if (space == nullptr) break;
        DisposeAddressSpace(space);
    }
    // Comes after the loop so that the spaces are disposed of while the device interface is still
    // open.
    Close();
}

C1394* C1394Interface::Get1394Ptr() const { return m_owner; }

IEEE1394InterfaceObject C1394Interface::GetInterfaceOID() const { return m_interfaceObject; }

bool C1394Interface::IsOnline() const { return true; }

bool C1394Interface::IsOpen() const { return m_open; }

IOReturn C1394Interface::Open() {
    if (m_open) return kIOReturnSuccess;
    IOFireWireLibDeviceRef device = m_vars->Device();
    const IOReturn opened = (*device)->Open(device);
    if (opened != kIOReturnSuccess) return opened;
    // Completions are delivered on the run loop of the thread that calls Open, so that thread has
    // to keep running its loop to receive them.
    const IOReturn attached = (*device)->AddCallbackDispatcherToRunLoop(device, CFRunLoopGetCurrent());
    // Closing again here keeps the device and m_open in step, and a later Open can start from the
    // beginning.
    if (attached != kIOReturnSuccess) {
        (*device)->Close(device);
        return attached;
    }
    m_open = true;
    return kIOReturnSuccess;
}

IOReturn C1394Interface::Close() {
    // Makes a second Close, or the destructor's Close on an interface that never opened, do
    // nothing.
    if (!m_open) return kIOReturnSuccess;
    IOFireWireLibDeviceRef device = m_vars->Device();
    (*device)->RemoveCallbackDispatcherFromRunLoop(device);
    (*device)->Close(device);
    m_open = false;
    return kIOReturnSuccess;
}

IOReturn C1394Interface::GetBusOIDList(UInt32 capacity, IEEE1394BusObject* buses, UInt32* count) {
    if (buses != nullptr && capacity >= 1) buses[0] = HandleOf<IEEE1394BusObject>(IOObjectOf(m_interfaceObject));
    // The count is 1 even when nothing was stored, so a caller can pass capacity 0 to learn the
    // size it needs.
    if (count != nullptr) *count = 1;
    return kIOReturnSuccess;
}

bool C1394Interface::SearchBusByBusID(UInt16 busID, IEEE1394BusObject* bus, UInt32* generation) {
    // One bus at most, and a generous capacity for what the list could report.
    constexpr UInt32 kMaxBuses = 1023;
    std::vector<IEEE1394BusObject> buses(kMaxBuses);
    UInt32 count = 0;
    if (GetBusOIDList(kMaxBuses, buses.data(), &count) != kIOReturnSuccess || count == 0) return false;
    // Drops the unused slots, so with a count of 1 the loop visits one candidate and not 1023.
    buses.resize(std::min(count, kMaxBuses));
    for (IEEE1394BusObject candidate : buses) {
        // Declared before the opener so that the opener is destroyed first, while the bus it was
        // given still exists.
        std::unique_ptr<C1394Bus> temporary;
        try {
            temporary = std::make_unique<C1394Bus>(this, candidate);
        } catch (...) {
            // A candidate whose bus object cannot be constructed is passed over and does not end
            // the search.
            continue;
        }
        // A bus that does not open (for instance right after a reset) is skipped.
        St1394BusOpener opener(*temporary, false);
        if (!temporary->IsOpen()) continue;
        UInt16 id = 0;
        if (temporary->GetBusID(&id, nullptr) != kIOReturnSuccess || id != busID) continue;
        if (bus != nullptr) *bus = candidate;
        // The same constant that GetBusConfigGeneration reports. When no bus matches, both outputs
        // are left untouched.
        if (generation != nullptr) *generation = 0;
        return true;
    }
    return false;
}

IOReturn C1394Interface::GetLocalBusOID(IEEE1394BusObject* bus) {
    // The same handle that GetBusOIDList stores, so the two can be used interchangeably.
    if (bus != nullptr) *bus = HandleOf<IEEE1394BusObject>(IOObjectOf(m_interfaceObject));
    return kIOReturnSuccess;
}

IOReturn C1394Interface::GetBusConfigGeneration(UInt32* generation) {
    if (generation != nullptr) *generation = 0;
    return kIOReturnSuccess;
}

// The function is neither stored nor called, so callers must not wait for it.
IOReturn C1394Interface::SetBusConfigChangedNotify(void (*)(void*), void*) { return kIOReturnSuccess; }

IOReturn C1394Interface::ClearBusConfigChangedNotify(void (*)(void*), void*) { return kIOReturnSuccess; }

IOReturn C1394Interface::ReadQuadletAbsolute(UInt64 address, UInt32 generation, UInt32* value) {
    if (!IsOpen()) return kIOReturnNotOpen;
    IOFireWireLibDeviceRef device = m_vars->Device();
    const FWAddress at = fwAddressOf(address);
    UInt32 read = 0;
    const IOReturn result = (*device)->ReadQuadlet(device, kNoTarget, &at, &read, kFailOnReset, generation);
    // On a little-endian host the bus bytes 12 34 56 78 load as 0x78563412 and are returned as
    // 0x12345678. A failed read leaves *value unchanged.
    if (result == kIOReturnSuccess && value != nullptr) *value = BusToHost32(read);
    return result;
}

IOReturn C1394Interface::ReadBlockAbsolute(UInt64 address, UInt32 generation, UInt32* count, void* buffer) {
    if (!IsOpen()) return kIOReturnNotOpen;
    IOFireWireLibDeviceRef device = m_vars->Device();
    const FWAddress at = fwAddressOf(address);
    // The library reads the requested size from count and writes the transferred size back to it,
    // so set it again before each call.
    return (*device)->Read(device, kNoTarget, &at, buffer, count, kFailOnReset, generation);
}

IOReturn C1394Interface::WriteQuadletAbsolute(UInt64 address, UInt32 generation, UInt32 value) {
    if (!IsOpen()) return kIOReturnNotOpen;
    IOFireWireLibDeviceRef device = m_vars->Device();
    const FWAddress at = fwAddressOf(address);
    // The conversion happens here, so callers such as C1394Device::WriteQuadlet pass the host
    // value.
    return (*device)->WriteQuadlet(device, kNoTarget, &at, HostToBus32(value), kFailOnReset, generation);
}

IOReturn C1394Interface::WriteBlockAbsolute(UInt64 address, UInt32 generation, UInt32* count, const void* data) {
    if (!IsOpen()) return kIOReturnNotOpen;
    IOFireWireLibDeviceRef device = m_vars->Device();
    const FWAddress at = fwAddressOf(address);
    return (*device)->Write(device, kNoTarget, &at, data, count, kFailOnReset, generation);
}

IOReturn C1394Interface::CompareAndSwapAbsolute(UInt64 address, UInt32 generation, UInt32 expected,
                                                UInt32 replacement, UInt32* old) {
    if (!IsOpen()) return kIOReturnNotOpen;
    IOFireWireLibDeviceRef device = m_vars->Device();
    const FWAddress at = fwAddressOf(address);
    // If the register holds 5 and expected is 4, the call succeeds, the register stays 5 and old
    // receives 5. Compare old with expected to learn whether the swap took place.
    return DeviceCompareSwap(device, kNoTarget, at, expected, replacement, old, kFailOnReset, generation);
}

IOReturn C1394Interface::CompareAndSwapAbsolute(UInt64 address, UInt32 generation, UInt64 expected,
                                                UInt64 replacement, UInt64* old) {
    if (!IsOpen()) return kIOReturnNotOpen;
    IOFireWireLibDeviceRef device = m_vars->Device();
    const FWAddress at = fwAddressOf(address);
    // The argument types select the 64-bit DeviceCompareSwap; operands stay in host order here
    // too.
    return DeviceCompareSwap(device, kNoTarget, at, expected, replacement, old, kFailOnReset, generation);
}

}  // namespace tarnasync
