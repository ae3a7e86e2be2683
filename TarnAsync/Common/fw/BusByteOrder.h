// Quadlet values and compare-and-swap operands between host order and the bus. IOFireWireLib here hands bus
// quadlets over as host numbers of the big-endian bus data, so both directions keep the value; the calls mark
// where the conversion belongs.
#pragma once

#include <cstring>

#include "MacTypes.h"

namespace tarnasync {

constexpr UInt32 BusToHost32(UInt32 value) { return value; }
constexpr UInt32 HostToBus32(UInt32 value) { return value; }
constexpr UInt64 BusToHost64(UInt64 value) { return value; }
constexpr UInt64 HostToBus64(UInt64 value) { return value; }

// Command buffers hold a quadlet as the bus carries it: its big-endian bytes in memory. These turn such a stored
// word into the quadlet's value and back (a byte swap on little-endian hosts).
inline UInt32 QuadletFromBusBytes(UInt32 stored) {
    UInt8 bytes[4];
    std::memcpy(bytes, &stored, 4);
    return (UInt32{bytes[0]} << 24) | (UInt32{bytes[1]} << 16) | (UInt32{bytes[2]} << 8) | UInt32{bytes[3]};
}

inline UInt32 QuadletToBusBytes(UInt32 value) {
    const UInt8 bytes[4] = {static_cast<UInt8>(value >> 24), static_cast<UInt8>(value >> 16),
                            static_cast<UInt8>(value >> 8), static_cast<UInt8>(value)};
    UInt32 stored = 0;
    std::memcpy(&stored, bytes, 4);
    return stored;
}

}  // namespace tarnasync
