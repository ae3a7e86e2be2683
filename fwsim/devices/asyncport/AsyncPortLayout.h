// Facts of the simulated asynchronous-port device: the unit that marks it, and where its descriptor, information
// block, feature table, port table, nickname and ports lie. Offsets are from the descriptor base unless said.
#pragma once

#include "MacTypes.h"

namespace fwsim::asyncport {

// The unit directory that offers asynchronous ports.
inline constexpr UInt32 kUnitSpecifier = 0x00A02D;
inline constexpr UInt32 kUnitVersion = 0x000300;
// The maker's company id, used by the feature entries.
inline constexpr UInt32 kMakerId = 0x4C7E15;
inline constexpr UInt32 kPortFeatureId = 0x200;
// A second feature the device lists before the ports (the protocol revision), so the search has to walk.
inline constexpr UInt32 kRevisionFeatureId = 0x100;
inline constexpr UInt32 kProtocolRevision = 1;

// The descriptor base: the first value of the unit's key-0x95 leaf (a 48-bit node offset).
inline constexpr UInt64 kDescriptorBase = 0xFFFF'E100'0000ull;
// The read-only area from the base that holds the descriptor, information block, tables and nickname.
inline constexpr UInt32 kInfoAreaBytes = 0x400;

// Descriptor block: the information block's and the feature table's offsets from the base.
inline constexpr UInt32 kDescriptorInfoOffsetAt = 16;
inline constexpr UInt32 kDescriptorFeatureOffsetAt = 24;
inline constexpr UInt32 kInfoBlock = 0x040;
inline constexpr UInt32 kFeatureTable = 0x080;
inline constexpr UInt32 kPortTable = 0x100;
inline constexpr UInt32 kNicknameLeaf = 0x200;
// Information block: the nickname leaf's offset from the information block (low 15 bits; 0: no nickname).
inline constexpr UInt32 kInfoNicknameOffsetAt = 20;
// Feature table: a count, then entries of five quadlets (specifier, feature, three values).
inline constexpr UInt32 kFeatureEntryBytes = 20;
// Port table: a count, then entries of 12 bytes (word, offset from the table, 16-bit size, 2 spare bytes).
inline constexpr UInt32 kPortEntryBytes = 12;
inline constexpr UInt32 kMaxPorts = (kNicknameLeaf - kPortTable - 4) / kPortEntryBytes;
// Nickname leaf: width, character set and language in one quadlet, then a length byte and the text.
inline constexpr UInt32 kMaxNicknameBytes = 255;

// The ports' own regions: port n at the base + (n + 1) * kPortSpacing.
inline constexpr UInt64 kPortSpacing = 0x1000;
inline constexpr UInt32 kMaxPortSize = 0xFFFF;

}  // namespace fwsim::asyncport
