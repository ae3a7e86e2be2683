// Facts of a device that offers asynchronous ports, as the library finds them on the device: the unit that marks
// it, the descriptor block, the information block with the nickname, and the feature table with the port entry.
#pragma once

#include "MacTypes.h"

namespace tarnasync::asyncdevice {

// The asynchronous unit (the IEEE 1212 Unit_Spec_ID and Unit_SW_Version of a unit directory).
inline constexpr UInt32 kUnitSpecID = 0x00A02D;
inline constexpr UInt32 kUnitSWVersion = 0x000300;
// The maker's IEEE company id, and the unit of the maker's devices that have no asynchronous ports.
inline constexpr UInt32 kMakerID = 0x4C7E15;
inline constexpr UInt32 kMakerUnitSWVersion = 0xFFFFFF;

// Descriptor block, from the descriptor base: offsets of the information block and of the feature table.
inline constexpr UInt64 kInfoBlockOffsetAt = 16;
inline constexpr UInt64 kFeatureTableOffsetAt = 24;
// Information block: the nickname leaf's offset from the block, in the low 15 bits; 0 for none.
inline constexpr UInt64 kNicknameOffsetAt = 20;
inline constexpr UInt32 kNicknameOffsetMask = 0x7FFF;
// Nickname leaf: width (bits 31-28), character set and language in the first quadlet; from the second, a length
// byte and the text.
inline constexpr UInt64 kNicknameStringAt = 4;
inline constexpr UInt32 kNicknameReadMask = 0x1FC;
// Feature table: a count, then entries of five quadlets (specifier id, feature id, three values).
inline constexpr UInt64 kFeatureEntriesAt = 4;
inline constexpr UInt64 kFeatureEntryBytes = 20;
inline constexpr UInt64 kFeatureIDAt = 4;
inline constexpr UInt64 kFeatureValuesAt = 8;
inline constexpr UInt32 kPortFeatureID = 0x200;

}  // namespace tarnasync::asyncdevice
