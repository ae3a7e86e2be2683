// IEEE 1212 configuration-ROM facts the scan relies on, and the limits it keeps to.
#pragma once

#include "MacTypes.h"

namespace tarnasync::configrom {

// Bus-info block: a header whose first byte is the block's length (4), then "1394", the bus options and the
// node's EUI-64.
inline constexpr UInt32 kBusInfoLength = 4;
inline constexpr UInt32 kBusName = 0x31333934;  // "1394"
inline constexpr UInt32 kBusOptionsQuadlet = 2;
// max_rec in the bus options: a node takes block requests of up to 2 << max_rec bytes (0: quadlets only).
inline constexpr UInt32 kMaxRecShift = 12;
inline constexpr UInt32 kMaxRecMask = 0xF;
inline constexpr UInt32 kQuadletBytes = 4;

// What the scan reports for a value whose key or field the ROM lacks.
inline constexpr UInt32 kAbsentConfigROMValue = 0xFFFFFFFF;

inline constexpr UInt32 kRootDirectoryQuadlet = 5;
// Entries read of any directory; real ROMs stay far below.
inline constexpr UInt32 kMaxDirectoryEntries = 32;
// Unit directories taken from the root directory.
inline constexpr UInt32 kMaxUnitDirectories = 16;
// Quadlets read of a textual descriptor leaf, and the text bytes kept of it.
inline constexpr UInt32 kMaxTextLeafQuadlets = 128;
inline constexpr UInt32 kMaxTextBytes = 255;
// A textual descriptor leaf starts with its type/specifier quadlet and its language quadlet.
inline constexpr UInt32 kTextLeafHeaderQuadlets = 2;
// Trailing zero bytes of a text that are padding rather than text.
inline constexpr UInt32 kMaxTextPadding = 3;
// The node-unique-id leaf holds the EUI-64 in two quadlets.
inline constexpr UInt32 kEUI64LeafQuadlets = 2;
// The unit-location leaf (key 0x95) holds two 64-bit values in its first four quadlets.
inline constexpr UInt32 kUnitLocationQuadlets = 4;

// Entry keys: 2 bits of type, 6 of id.
enum : UInt8 {
    kKeyVendorID = 0x03,
    kKeyNodeCapabilities = 0x0C,
    kKeyUnitSpecID = 0x12,
    kKeyUnitSWVersion = 0x13,
    kKeyModelID = 0x17,
    kKey38 = 0x38,
    kKey39 = 0x39,
    kKeyUnitVendorID = 0x3A,  // a unit's own vendor id, which wins over key 0x03
    kKeyUnitModelID = 0x3B,   // a unit's own model id, which wins over key 0x17
    kKeyTextualDescriptor = 0x81,
    kKeyNodeUniqueID = 0x8D,
    kKeyUnitLocation = 0x95,
    kKeyModuleDirectory = 0xC7,
    kKeyUnitDirectory = 0xD1,
};

constexpr UInt8 EntryKey(UInt32 entry) { return static_cast<UInt8>(entry >> 24); }
constexpr UInt32 EntryValue(UInt32 entry) { return entry & 0x00FF'FFFF; }
// Directory and leaf headers: length in quadlets in the upper half, CRC in the lower.
constexpr UInt32 HeaderLength(UInt32 header) { return header >> 16; }

}  // namespace tarnasync::configrom
