// Compare-and-swap through the platform's device interface, operands and old value in host order. The device
// paths (absolute, through the interface, and node-relative, through a device) share these.
#pragma once

#include "BusByteOrder.h"
#include "IOFireWireLib.h"
#include "MacErrors.h"

namespace tarnasync {

// A lost compare is not a failure: the old value tells the caller.
inline IOReturn SwapResult(IOReturn result) { return result == kIOReturnCannotLock ? kIOReturnSuccess : result; }

inline IOReturn DeviceCompareSwap(IOFireWireLibDeviceRef device, io_object_t node, const FWAddress& at,
                                  UInt32 expected, UInt32 replacement, UInt32* old, Boolean failOnReset,
                                  UInt32 generation) {
    UInt32 expectedOnBus = HostToBus32(expected);
    UInt32 replacementOnBus = HostToBus32(replacement);
    UInt32 found = 0;
    const IOReturn result = SwapResult((*device)->CompareSwap64(device, node, &at, &expectedOnBus, &replacementOnBus,
                                                                &found, sizeof found, failOnReset, generation));
    if (result == kIOReturnSuccess && old != nullptr) *old = BusToHost32(found);
    return result;
}

inline IOReturn DeviceCompareSwap(IOFireWireLibDeviceRef device, io_object_t node, const FWAddress& at,
                                  UInt64 expected, UInt64 replacement, UInt64* old, Boolean failOnReset,
                                  UInt32 generation) {
    // The platform takes 64-bit operands through its 32-bit pointers.
    UInt64 expectedOnBus = HostToBus64(expected);
    UInt64 replacementOnBus = HostToBus64(replacement);
    UInt64 found = 0;
    const IOReturn result = SwapResult((*device)->CompareSwap64(
        device, node, &at, reinterpret_cast<UInt32*>(&expectedOnBus), reinterpret_cast<UInt32*>(&replacementOnBus),
        reinterpret_cast<UInt32*>(&found), sizeof found, failOnReset, generation));
    if (result == kIOReturnSuccess && old != nullptr) *old = BusToHost64(found);
    return result;
}

}  // namespace tarnasync
