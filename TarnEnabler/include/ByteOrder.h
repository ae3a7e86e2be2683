// Byte order between the bus and the host. IEEE 1394 carries quadlets most significant byte first, so the
// devices' registers and configuration ROMs are big-endian; on a big-endian host the values are already in
// order and pass unchanged. The enabler, halshared and every transporter plug-in convert through these.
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

// The quadlet held by four bytes as the bus delivered them (most significant first), on any host.
inline constexpr UInt32 QuadletFromBusBytes(const UInt8* bytes) {
    return (UInt32{bytes[0]} << 24) | (UInt32{bytes[1]} << 16) | (UInt32{bytes[2]} << 8) | UInt32{bytes[3]};
}

// The quadlet as four bytes in bus order (most significant first), on any host.
inline constexpr void QuadletToBusBytes(UInt32 quadlet, UInt8* bytes) {
    bytes[0] = static_cast<UInt8>(quadlet >> 24);
    bytes[1] = static_cast<UInt8>(quadlet >> 16);
    bytes[2] = static_cast<UInt8>(quadlet >> 8);
    bytes[3] = static_cast<UInt8>(quadlet);
}

// Converts each whole quadlet of a block read from or written to the bus between bus order and host order, in
// place. The byte form converts byteCount / 4 quadlets and leaves a shorter tail as it is. Exported by the
// enabler.
void BlockDataSwapEachQuadlet32(UInt32* block, UInt32 quadletCount);
void BlockDataSwapEachQuadlet32(unsigned char* block, UInt32 byteCount);
