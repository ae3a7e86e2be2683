// Quadlet values and compare-and-swap operands between host order and the bus. IOFireWireLib here hands bus
// quadlets over as host numbers of the big-endian bus data, so both directions keep the value; the calls mark
// where the conversion belongs.
#pragma once

#include "MacTypes.h"

namespace tarnasync {

constexpr UInt32 BusToHost32(UInt32 value) { return value; }
constexpr UInt32 HostToBus32(UInt32 value) { return value; }
constexpr UInt64 BusToHost64(UInt64 value) { return value; }
constexpr UInt64 HostToBus64(UInt64 value) { return value; }

}  // namespace tarnasync
