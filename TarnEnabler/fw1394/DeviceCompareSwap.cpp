/*
 * Copies the operands into zeroed two-quadlet buffers, issues the lock through the device
 * interface and hands back the value found at the target, which tells the caller whether the swap
 * took place.
 */
#include "DeviceCompareSwap.h"

#include <cstring>

#include "MacErrors.h"

namespace fw1394 {

OSStatus DeviceCompareSwap(IOFireWireDeviceInterface_t** device, io_object_t node, const FWAddress& target,
                           const void* expected, const void* newValue, void* oldValue, UInt32 size,
                           Boolean failOnReset, UInt32 generation) {
    UInt32 expectedWords[2] = {};
    UInt32 newWords[2] = {};
    UInt32 oldWords[2] = {};
    std::memcpy(expectedWords, expected, size);
    std::memcpy(newWords, newValue, size);
    IOReturn status = (*device)->CompareSwap64(device, node, &target, expectedWords, newWords, oldWords, size,
                                               failOnReset, generation);
    if (status == kIOReturnCannotLock) status = kIOReturnSuccess;
    // A lost compare reaches this copy too, since its status has just become success; after
    // another failure oldValue is left untouched.
    if (status == kIOReturnSuccess && oldValue != nullptr) std::memcpy(oldValue, oldWords, size);
    return status;
}

}  // namespace fw1394
