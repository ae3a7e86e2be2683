// Byte order between the host and the bus, the library's one place for it. IEEE 1394 carries quadlets most
// significant byte first. IOFireWireLib here hands bus quadlets over as host numbers of the big-endian bus data,
// so the value conversions keep the value; the calls mark where the conversion belongs. Packets, tables and
// command buffers hold big-endian bytes, read and written with the Load/Store functions on any host.
#pragma once

#include <cstring>

#include "MacTypes.h"

namespace tarnasync {

constexpr UInt32 BusToHost32(UInt32 value) { return value; }
constexpr UInt32 HostToBus32(UInt32 value) { return value; }
constexpr UInt64 BusToHost64(UInt64 value) { return value; }
constexpr UInt64 HostToBus64(UInt64 value) { return value; }

// Big-endian fields in memory (most significant byte first).
constexpr UInt16 LoadBig16(const UInt8* at) { return static_cast<UInt16>((at[0] << 8) | at[1]); }
constexpr UInt32 LoadBig32(const UInt8* at) { return (UInt32{LoadBig16(at)} << 16) | LoadBig16(at + 2); }
constexpr void StoreBig16(UInt8* at, UInt16 value) {
    at[0] = static_cast<UInt8>(value >> 8);
    at[1] = static_cast<UInt8>(value);
}
constexpr void StoreBig32(UInt8* at, UInt32 value) {
    StoreBig16(at, static_cast<UInt16>(value >> 16));
    StoreBig16(at + 2, static_cast<UInt16>(value));
}

// Command buffers hold a quadlet as the bus carries it: its big-endian bytes in a 32-bit word. These turn such a
// stored word into the quadlet's value and back (a byte swap on little-endian hosts).
inline UInt32 QuadletOfStoredWord(UInt32 stored) {
    UInt8 bytes[4];
    std::memcpy(bytes, &stored, 4);
    return LoadBig32(bytes);
}

inline UInt32 StoredWordOfQuadlet(UInt32 value) {
    UInt8 bytes[4];
    StoreBig32(bytes, value);
    UInt32 stored = 0;
    std::memcpy(&stored, bytes, 4);
    return stored;
}

}  // namespace tarnasync
