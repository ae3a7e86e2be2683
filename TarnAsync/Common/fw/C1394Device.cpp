/*
 * A node handle turns each read, write or swap into one of three calls, and Route makes that
 * choice from m_open and the presence of a command. The transaction methods pass Route three
 * lambdas: submit the command, call the node's own device interface, or call the bus's interface
 * at an absolute address. Only the last is tied to a node ID and bus generation, which
 * AbsoluteAddress fetches just before the call. Identity and state queries go to the bus's m_vars
 * with m_device as the key. Commands and ExecuteFCP need a successful Open first.
 */
#include "C1394Device.h"

#include "BusByteOrder.h"
#include "C1394Bus.h"
#include "C1394BusVars.h"
#include "C1394Command.h"
#include "C1394Interface.h"
#include "DeviceCompareSwap.h"
#include "FireWireStatus.h"
#include "IEEE1394DeviceObject.h"
#include "IrmRegisters.h"

namespace tarnasync {

namespace {

// The open paths address the node through its own device interface: the node id in the address is ignored.
constexpr UInt64 kOffsetMask = 0x0000'FFFF'FFFF'FFFFull;
// With this false the platform does not hold a transaction to a bus generation, so kAnyGeneration
// has no effect. The open paths can do without one because the node's device interface picks the
// target, not a node number that a bus reset may change.
constexpr Boolean kFailOnReset = false;
constexpr UInt32 kAnyGeneration = 0;

// The cast to UInt16 drops bits 63-48, so 0xFFC2FFFFF0000400 becomes {0, 0xFFFF, 0xF0000400}.
FWAddress nodeRelative(UInt64 address) {
    return FWAddress{0, static_cast<UInt16>(address >> 32), static_cast<UInt32>(address)};
}

}  // namespace

// Neither pointer is owned. The destructor still goes through m_bus, so the bus must outlive this
// handle.
C1394Device::C1394Device(C1394Bus* bus, IEEE1394DeviceObject* device) : m_bus(bus), m_device(device) {
    m_bus->m_vars->AttachDevice(m_device);
}

C1394Device::~C1394Device() {
    // Closing comes first because CloseDevice still works on m_device, which this handle holds
    // only until DetachDevice.
    Close();
    m_bus->m_vars->DetachDevice(m_device);
}

C1394Bus* C1394Device::GetBusPtr() const { return m_bus; }

IEEE1394DeviceObject* C1394Device::GetDeviceOID() const { return m_device; }

IOReturn C1394Device::GetGUID(UInt64* guid) { return m_bus->m_vars->GetDeviceGUID(m_device, guid); }

IOReturn C1394Device::GetSpeed(UInt32* mbps) { return m_bus->m_vars->GetDeviceSpeed(m_device, mbps); }

bool C1394Device::IsOnline() { return m_bus->m_vars->IsDeviceOnline(m_device); }

// The flag belongs to this handle: a second C1394Device on the same node has its own and must be
// opened itself.
bool C1394Device::IsOpen() const { return m_open; }

IOReturn C1394Device::Open() {
    // Repeated calls do not reach OpenDevice again, so a single Close undoes any number of Opens.
    if (m_open) return kIOReturnSuccess;
    const IOReturn opened = m_bus->m_vars->OpenDevice(m_device);
    if (opened == kIOReturnSuccess) m_open = true;
    return opened;
}

IOReturn C1394Device::Close() {
    // The early return lets the destructor call this on a handle that was never opened.
    if (!m_open) return kIOReturnSuccess;
    m_bus->m_vars->CloseDevice(m_device);
    m_open = false;
    return kIOReturnSuccess;
}

IOReturn C1394Device::GetNodeID(UInt16* nodeID, UInt32* generation) {
    return m_bus->m_vars->GetDeviceNodeID(m_device, nodeID, generation);
}

IOReturn C1394Device::AbsoluteAddress(UInt64 address, UInt64* absolute, UInt32* generation) {
    UInt16 busID = 0;
    UInt32 busGeneration = 0;
    IOReturn result = m_bus->GetBusID(&busID, &busGeneration);
    if (result != kIOReturnSuccess) return result;
    UInt16 node = 0;
    // The generation passed on is the one reported with the node number, not the one from
    // GetBusID, because the number only has meaning within its own generation. If a reset follows,
    // the absolute transaction fails instead of reaching whichever node has that number by then.
    result = GetNodeID(&node, generation);
    if (result != kIOReturnSuccess) return result;
    // For bus 1023 and node 2 this gives 0xFFC0 | 2 = 0xFFC2, so offset 0xFFFFF0000400 becomes
    // 0xFFC2FFFFF0000400.
    const UInt64 nodeID = (UInt64{busID} << 6) | node;
    *absolute = (nodeID << 48) | (address & kOffsetMask);
    return kIOReturnSuccess;
}

// The three ways a transaction runs: an open device submits the command or, without one, goes through the node's
// own device interface; a closed one addresses the node absolutely through the interface (and takes no command).
template <class Submit, class Sync, class Absolute>
IOReturn C1394Device::Route(UInt64 address, bool withCommand, Submit submit, Sync sync, Absolute absolute) {
    // The chosen lambda runs before Route returns, which is why the callers can capture their
    // parameters by reference. Success from submit means only that the transaction was started.
    if (m_open && withCommand) return submit();
    if (m_open) {
        const FWAddress at = nodeRelative(address);
        return sync(m_device->Device(), m_device->IOObject(), at);
    }
    // Tested before AbsoluteAddress, so a command on a closed handle gets the same answer whatever
    // state the bus is in.
    if (withCommand) return kIOReturnNotOpen;
    UInt64 absoluteAddress = 0;
    UInt32 generation = 0;
    const IOReturn addressed = AbsoluteAddress(address, &absoluteAddress, &generation);
    if (addressed != kIOReturnSuccess) return addressed;
    return absolute(*m_bus->GetInterfacePtr(), absoluteAddress, generation);
}

IOReturn C1394Device::ReadQuadlet(UInt64 address, UInt32* value, C1394ReadQuadletCommand* command) {
    return Route(
        address, command != nullptr,
        [&] {
            command->SetAddress(address);
            // The result is stored here on completion, so value must stay valid after this call
            // returns. Setting it on every submit also replaces the destination left by an earlier
            // use of the command, even with null.
            command->Vars().m_resultPlace = value;
            return command->Submit();
        },
        [&](IOFireWireLibDeviceRef device, io_object_t node, const FWAddress& at) {
            UInt32 read = 0;
            const IOReturn result = (*device)->ReadQuadlet(device, node, &at, &read, kFailOnReset, kAnyGeneration);
            // Going through a local leaves *value unchanged when the read fails.
            if (result == kIOReturnSuccess && value != nullptr) *value = BusToHost32(read);
            return result;
        },
        [&](C1394Interface& interface, UInt64 at, UInt32 generation) {
            return interface.ReadQuadletAbsolute(at, generation, value);
        });
}

IOReturn C1394Device::ReadBlock(UInt64 address, UInt32* count, void* buffer, C1394ReadBlockCommand* command) {
    return Route(
        address, command != nullptr,
        [&] {
            command->SetAddress(address);
            // The count is only read here: *count keeps the requested size and is not updated on
            // completion. A null count submits a transfer of 0 bytes.
            command->SetBuffer(count != nullptr ? *count : 0, buffer);
            return command->Submit();
        },
        [&](IOFireWireLibDeviceRef device, io_object_t node, const FWAddress& at) {
            return (*device)->Read(device, node, &at, buffer, count, kFailOnReset, kAnyGeneration);
        },
        [&](C1394Interface& interface, UInt64 at, UInt32 generation) {
            return interface.ReadBlockAbsolute(at, generation, count, buffer);
        });
}

IOReturn C1394Device::WriteQuadlet(UInt64 address, UInt32 value, C1394WriteQuadletCommand* command) {
    return Route(
        address, command != nullptr,
        [&] {
            command->SetAddress(address);
            // The byte order is settled once on each path: here by StoredWordOfQuadlet, in the
            // second lambda by HostToBus32, and in the third by WriteQuadletAbsolute, which must
            // therefore receive the host value.
            command->SetData(StoredWordOfQuadlet(value));
            return command->Submit();
        },
        [&](IOFireWireLibDeviceRef device, io_object_t node, const FWAddress& at) {
            return (*device)->WriteQuadlet(device, node, &at, HostToBus32(value), kFailOnReset, kAnyGeneration);
        },
        [&](C1394Interface& interface, UInt64 at, UInt32 generation) {
            return interface.WriteQuadletAbsolute(at, generation, value);
        });
}

IOReturn C1394Device::WriteBlock(UInt64 address, UInt32* count, const void* data, C1394WriteBlockCommand* command) {
    return Route(
        address, command != nullptr,
        [&] {
            command->SetAddress(address);
            // The platform only reads the data; its interface takes a writable pointer for both directions.
            command->SetBuffer(count != nullptr ? *count : 0, const_cast<void*>(data));
            // This is the status of starting the write; the outcome of the transfer reaches the
            // command's callback.
            return command->Submit();
        },
        [&](IOFireWireLibDeviceRef device, io_object_t node, const FWAddress& at) {
            return (*device)->Write(device, node, &at, data, count, kFailOnReset, kAnyGeneration);
        },
        [&](C1394Interface& interface, UInt64 at, UInt32 generation) {
            return interface.WriteBlockAbsolute(at, generation, count, data);
        });
}

IOReturn C1394Device::CompareAndSwap(UInt64 address, UInt32 expected, UInt32 replacement, UInt32* old,
                                     C1394CompareSwap32Command* command) {
    return Route(
        address, command != nullptr,
        [&] {
            command->SetAddress(address);
            command->Vars().m_resultPlace = old;
            // SetValues takes the operands in bus order, while the other two lambdas pass them in
            // host order. Converting them there as well would make a little-endian host compare
            // and store swapped values.
            command->SetValues(HostToBus32(expected), HostToBus32(replacement));
            return command->Submit();
        },
        [&](IOFireWireLibDeviceRef device, io_object_t node, const FWAddress& at) {
            return DeviceCompareSwap(device, node, at, expected, replacement, old, kFailOnReset, kAnyGeneration);
        },
        [&](C1394Interface& interface, UInt64 at, UInt32 generation) {
            return interface.CompareAndSwapAbsolute(at, generation, expected, replacement, old);
        });
}

IOReturn C1394Device::CompareAndSwap(UInt64 address, UInt64 expected, UInt64 replacement, UInt64* old,
                                     C1394CompareSwap64Command* command) {
    return Route(
        address, command != nullptr,
        [&] {
            command->SetAddress(address);
            command->Vars().m_resultPlace = old;
            // Each operand is converted as one 64-bit number. Converting two 32-bit halves in
            // place would leave the halves exchanged on a little-endian host.
            command->SetValues(HostToBus64(expected), HostToBus64(replacement));
            return command->Submit();
        },
        [&](IOFireWireLibDeviceRef device, io_object_t node, const FWAddress& at) {
            return DeviceCompareSwap(device, node, at, expected, replacement, old, kFailOnReset, kAnyGeneration);
        },
        [&](C1394Interface& interface, UInt64 at, UInt32 generation) {
            return interface.CompareAndSwapAbsolute(at, generation, expected, replacement, old);
        });
}

IOReturn C1394Device::GetBroadcastChannel(UInt32* value) {
    // Cleared first so that a failed read leaves 0 and not a stale channel.
    if (value != nullptr) *value = 0;
    UInt32 read = 0;
    // The node ID bits stay 0: an open handle ignores them and a closed one has them filled in by
    // AbsoluteAddress.
    const IOReturn result = ReadQuadlet((UInt64{0xFFFF} << 32) | kBroadcastChannelOffset, &read, nullptr);
    if (result != kIOReturnSuccess) return result;
    // Stored before the valid bit is tested, so the caller gets the register's content along with
    // kBroadcastChannelInvalid.
    if (value != nullptr) *value = read;
    return (read & kBroadcastChannelValid) != 0 ? kIOReturnSuccess : kBroadcastChannelInvalid;
}

IOReturn C1394Device::SetBroadcastChannel(UInt32 value) {
    // The value is written as given; the valid bit is not added here.
    return WriteQuadlet((UInt64{0xFFFF} << 32) | kBroadcastChannelOffset, value, nullptr);
}

IOReturn C1394Device::ExecuteFCP(FCPParams* params, C1394FCPCommand* command) {
    // The order of the checks decides the answer: a closed handle reports kIOReturnNotOpen even
    // with null params, and a node without an AV/C unit reports kIOReturnUnsupported before the
    // arguments are looked at.
    if (!m_open) return kIOReturnNotOpen;
    IOFireWireAVCLibUnitInterface** unit = m_device->AVCUnit();
    if (unit == nullptr) return kIOReturnUnsupported;
    if (command != nullptr) return unimpErr;
    if (params == nullptr) return kIOReturnBadArgument;
    // The call waits for the response. Because responseLength is overwritten with the received
    // size, set it back to the buffer's capacity before using the same params again.
    return (*unit)->AVCCommand(unit, params->command, params->commandLength, params->response,
                               &params->responseLength);
}

}  // namespace tarnasync
