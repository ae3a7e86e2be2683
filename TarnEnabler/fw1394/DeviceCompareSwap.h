// One synchronous compare-and-swap (4 or 8 bytes) through the IOFireWireLib device interface. The platform
// answers cannot-lock when the compare failed; that is no failure here, since the caller compares the old value.
#pragma once

#include "IOFireWireLib.h"
#include "MacTypes.h"

namespace fw1394 {

// node is IO_OBJECT_NULL for an absolute address; failOnReset with generation guards an absolute transaction.
OSStatus DeviceCompareSwap(IOFireWireDeviceInterface_t** device, io_object_t node, const FWAddress& target,
                           const void* expected, const void* newValue, void* oldValue, UInt32 size,
                           Boolean failOnReset, UInt32 generation);

}  // namespace fw1394
