/*
 * Carries out reads, writes and compare-swaps on one node through the IOFireWireLib interface that
 * its C1394DeviceVars holds. These transactions need the device open and take one of two paths.
 * Without a command object they run synchronously and the return value is the outcome. With one,
 * the address and data are loaded into the command and it is submitted; the return value then
 * tells only whether it started, and the outcome comes through the command's callback.
 */
#include "C1394Device.h"

#include <iterator>

#include "BusyRetry.h"
#include "C1394Command.h"
#include "C1394DeviceVars.h"
#include "DeviceCompareSwap.h"
#include "FireWireAddress.h"
#include "IEEE1394Handles.h"
#include "IOFireWireAVCLib.h"
#include "IOFireWireLib.h"
#include "RegistryProperties.h"
#include "TarnTrace.h"

namespace {

// Speed codes of IOFireWireLib in Mb/s; anything unknown counts as the base rate.
constexpr UInt32 kSpeedMbps[] = {100, 200, 400, 800};

// A null pointer becomes 0, which the completions take as no result wanted.
std::uintptr_t wordOf(const void* pointer) { return reinterpret_cast<std::uintptr_t>(pointer); }

}  // namespace

// Registers this object with the vars; the destructor undoes both steps in reverse order.
C1394Device::C1394Device(C1394Bus* bus, IEEE1394DeviceObject* handle) : m_bus(bus), m_handle(handle) {
    m_vars = C1394DeviceVars::CreateDeviceVars(this);
    m_vars->addDevice(this);
}

C1394Device::~C1394Device() {
    // Closing comes first because it still works through m_vars, which is given up below.
    if (m_open) {
        const OSStatus status = fw1394::RetryWhileBusy([this] { return close(); });
        if (status != noErr) TarnTrace("C1394Device::~C1394Device close failed %d\n", static_cast<int>(status));
    }
    m_vars->removeDevice(this);
    C1394DeviceVars::ReleaseDeviceVars(m_vars, this);
}

C1394Bus* C1394Device::GetBusPtr() const { return m_bus; }

IEEE1394DeviceObject* C1394Device::GetDeviceOID() const { return m_handle; }

OSStatus C1394Device::GetGUID(UInt64* guid) const { return m_vars->GetGUID(guid); }

bool C1394Device::IsOnline() const { return true; }

bool C1394Device::isOpen() const { return m_open != 0; }

// The flag belongs to this object, so repeated calls reach the vars' Open only once and are
// balanced by a single Close. A failed open leaves the flag at 0 and can be tried again.
OSStatus C1394Device::open() {
    if (m_open) return noErr;
    const OSStatus status = m_vars->Open();
    if (status == noErr) m_open = 1;
    return status;
}

OSStatus C1394Device::close() {
    if (!m_open) return noErr;
    m_vars->Close();
    m_open = 0;
    return noErr;
}

// The node ID has two sources. Without a generation pointer it comes from the registry, which
// works on a closed device; with one, it comes from the open interface.
OSStatus C1394Device::GetNodeID(UInt16* node, UInt32* generation) const {
    UInt16 nodeID = 0;
    if (generation == nullptr) {
        const std::optional<UInt64> registered =
            fw1394::NumberProperty(fw1394::IOObjectOf(m_handle), fw1394::kNodeIDKey);
        if (!registered) return kIOReturnInternalError;
        nodeID = static_cast<UInt16>(*registered);
    } else {
        if (!m_open) return notOpenErr;
        IOFireWireDeviceInterface_t** device = m_vars->deviceInterface();
        UInt32 busGeneration = 0;
        // One call yields both numbers, so the node ID belongs to the generation returned with it.
        const IOReturn status = (*device)->GetGenerationAndNodeID(device, &busGeneration, &nodeID);
        if (status != kIOReturnSuccess) return status;
        *generation = busGeneration;
    }
    // Keeps the physical ID in the low six bits and drops the bus number above it: 0xFFC2 gives 2.
    if (node != nullptr) *node = nodeID & 0x3F;
    return noErr;
}

OSStatus C1394Device::ReadQuadlet(UInt64 address, UInt32* value, C1394ReadQuadletCommand* command) const {
    if (!isOpen()) {
        TarnTrace("C1394Device::ReadQuadlet: Error - Device not open\n");
        return notOpenErr;
    }
    if (command == nullptr) {
        IOFireWireDeviceInterface_t** device = m_vars->deviceInterface();
        const FWAddress target = fw1394::RelativeFWAddress(address);
        return (*device)->ReadQuadlet(device, fw1394::IOObjectOf(m_handle), &target, value, FALSE, 0);
    }
    command->SetAddress(address);
    // The completion writes through this pointer, so the variable must live until the command has
    // finished.
    command->SetData(wordOf(value));
    return command->Submit();
}

// On the synchronous path size is passed on by pointer, and the call can update it with the count
// moved. With a command it is read once, here, and the count comes from the command's
// GetTransferredBytes.
OSStatus C1394Device::ReadBlock(UInt64 address, UInt32* size, UInt8* buffer, C1394ReadBlockCommand* command) const {
    if (!isOpen()) {
        TarnTrace("Device not open\n");
        return notOpenErr;
    }
    if (command == nullptr) {
        IOFireWireDeviceInterface_t** device = m_vars->deviceInterface();
        const FWAddress target = fw1394::RelativeFWAddress(address);
        return (*device)->Read(device, fw1394::IOObjectOf(m_handle), &target, buffer, size, FALSE, 0);
    }
    command->SetAddress(address);
    // A null size gives a transfer length of 0.
    command->SetBuffer(size != nullptr ? *size : 0, buffer);
    return command->Submit();
}

OSStatus C1394Device::WriteQuadlet(UInt64 address, UInt32 value, C1394WriteQuadletCommand* command) const {
    if (!isOpen()) return notOpenErr;
    if (command == nullptr) {
        IOFireWireDeviceInterface_t** device = m_vars->deviceInterface();
        const FWAddress target = fw1394::RelativeFWAddress(address);
        return (*device)->WriteQuadlet(device, fw1394::IOObjectOf(m_handle), &target, value, FALSE, 0);
    }
    command->SetAddress(address);
    // Here the word is the value itself, not an address, so nothing of the caller's has to outlive
    // the call.
    command->SetData(value);
    return command->Submit();
}

OSStatus C1394Device::WriteBlock(UInt64 address, UInt32* size, const UInt8* buffer,
                                 C1394WriteBlockCommand* command) const {
    if (!isOpen()) return notOpenErr;
    if (command == nullptr) {
        IOFireWireDeviceInterface_t** device = m_vars->deviceInterface();
        const FWAddress target = fw1394::RelativeFWAddress(address);
        return (*device)->Write(device, fw1394::IOObjectOf(m_handle), &target, buffer, size, FALSE, 0);
    }
    // Size is read only at submission, but the buffer must stay valid until the completion.
    command->SetAddress(address);
    // The command only reads the buffer.
    command->SetBuffer(size != nullptr ? *size : 0, const_cast<UInt8*>(buffer));
    return command->Submit();
}

OSStatus C1394Device::CompareAndSwap(UInt64 address, UInt32 expected, UInt32 newValue, UInt32* oldValue,
                                     C1394CompareSwap32Command* command) const {
    if (!isOpen()) return notOpenErr;
    if (command == nullptr)
        return fw1394::DeviceCompareSwap(m_vars->deviceInterface(), fw1394::IOObjectOf(m_handle),
                                         fw1394::RelativeFWAddress(address), &expected, &newValue, oldValue,
                                         sizeof(UInt32), FALSE, 0);
    // All three settings must precede Submit. A status of noErr in the callback does not mean that
    // the swap took place; the caller compares the old value with the expected one.
    command->SetAddress(address);
    command->SetData(wordOf(oldValue));
    command->SetValues(expected, newValue);
    return command->Submit();
}

OSStatus C1394Device::CompareAndSwap(UInt64 address, UInt64 expected, UInt64 newValue, UInt64* oldValue,
                                     C1394CompareSwap64Command* command) const {
    if (!isOpen()) return notOpenErr;
    if (command == nullptr)
        return fw1394::DeviceCompareSwap(m_vars->deviceInterface(), fw1394::IOObjectOf(m_handle),
                                         fw1394::RelativeFWAddress(address), &expected, &newValue, oldValue,
                                         sizeof(UInt64), FALSE, 0);
    command->SetAddress(address);
    // The old value is eight bytes wide here, and its variable must live until the completion.
    command->SetData(wordOf(oldValue));
    command->SetValues(expected, newValue);
    return command->Submit();
}

// Synchronous only: any command object is refused with unimpErr. The checks run in order, so a
// closed device or a missing AV/C unit is reported before bad parameters are. The response length
// goes in as the room available and comes back as the length received.
OSStatus C1394Device::ExecuteFCP(FCPParams* params, C1394FCPCommand* command) {
    if (!isOpen()) return notOpenErr;
    if (!m_vars->hasAVCUnit()) return kIOReturnUnsupported;
    if (command != nullptr) return unimpErr;
    IOFireWireAVCLibUnitInterface** avc = m_vars->avcInterface();
    if (avc == nullptr) return kIOReturnInternalError;
    if (params == nullptr) return kIOReturnBadArgument;
    return (*avc)->AVCCommand(avc, params->command, params->commandLength, params->response,
                              &params->responseLength);
}

OSStatus C1394Device::GetMaxSpeedToDevice(UInt32* speed) const {
    if (speed == nullptr) return noErr;
    UInt16 node = 0;
    UInt32 generation = 0;
    // Asking for the generation takes the interface path, so a closed device fails here with
    // notOpenErr. The speed query below needs that same generation.
    if (const OSStatus status = GetNodeID(&node, &generation); status != noErr) return status;
    IOFireWireDeviceInterface_t** device = m_vars->deviceInterface();
    // The code is an index into the table: 2 gives 400 Mb/s, while 7 lies past its end and gives
    // 100.
    IOFWSpeed code = kFWSpeed100MBit;
    // A failed query leaves the base rate.
    if ((*device)->GetSpeedToNode(device, generation, &code) != kIOReturnSuccess) code = kFWSpeed100MBit;
    *speed = code < std::size(kSpeedMbps) ? kSpeedMbps[code] : kSpeedMbps[0];
    return noErr;
}
