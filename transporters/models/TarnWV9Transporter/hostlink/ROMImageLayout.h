// The WV9 board's configuration-ROM image: the board's firmware builds the ROM it presents on the bus from a
// 512-byte image in its boot-parameter space, laid out as the ROM itself (IEEE 1212, big-endian quadlets). These
// are the facts of that image the host-identity rewrite relies on.
#pragma once

#include "MacTypes.h"

namespace wv9 {

inline constexpr UInt32 kROMImageBytes = 512;
inline constexpr UInt32 kQuadletBytes = 4;

// A directory or leaf: its first quadlet is the header (length or CRC length, then the CRC), entries follow.
inline constexpr UInt32 kHeaderBytes = 4;
inline constexpr UInt32 kCRCAt = 2;

// The board keeps the model id in entry 3 of its module directory and points entry 4 at the name leaf; a module
// directory needs those four entries (header plus 4 entries = 20 bytes).
inline constexpr UInt32 kModelIDEntry = 3;
inline constexpr UInt32 kModelNameEntry = 4;
inline constexpr UInt32 kModuleDirectoryMinBytes = kHeaderBytes + kModelNameEntry * kQuadletBytes;

// IEEE 1212 textual descriptor leaf: header, specifier id / type quadlet, language quadlet, then the text.
inline constexpr UInt32 kTextAt = 12;
// The host reports names of up to 32 characters, not necessarily terminated.
inline constexpr UInt32 kModuleNameBytes = 32;

}  // namespace wv9
