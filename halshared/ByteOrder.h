// Byte order between the devices' registers (big-endian on the bus) and the host. On a big-endian host the
// values are already in order and pass unchanged.
#pragma once

#include <bit>

#include "MacTypes.h"

inline constexpr UInt32 ReverseUInt(UInt32 value) {
    if constexpr (std::endian::native == std::endian::big) return value;
    return (value >> 24) | ((value >> 8) & 0x0000FF00u) | ((value << 8) & 0x00FF0000u) | (value << 24);
}

inline constexpr UInt16 ReverseUInt(UInt16 value) {
    if constexpr (std::endian::native == std::endian::big) return value;
    return static_cast<UInt16>((value >> 8) | (value << 8));
}

// The two bytes swapped and read as signed.
inline constexpr SInt16 ReverseSInt(SInt16 value) {
    return static_cast<SInt16>(ReverseUInt(static_cast<UInt16>(value)));
}
