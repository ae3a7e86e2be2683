// The HAL EEPROM area of an HB7-family device: 64 bytes of its boot parameters that belong to the transporter.
// Big-endian fields; bytes this family does not use are written back as read.
#pragma once

#include "MacTypes.h"

namespace hb7::eeprom {

constexpr UInt32 kVersion = 0;           // 16 bits: format version of the area
constexpr UInt32 kLowestVersion = 2;     // 16 bits: lowest format that can read it
constexpr UInt32 kNickname = 4;          // 32 bytes, NUL-ended when shorter
constexpr UInt32 kNicknameBytes = 32;
constexpr UInt32 kFlags = 36;            // bit 7: receive enable; bits 0-6 kept
constexpr UInt8 kRxEnableBit = 0x80;
constexpr UInt32 kOwnerGeneration = 40;  // 32 bits; kNoGeneration = none
constexpr UInt32 kOverhead = 48;         // 5 x 16 bits, bandwidth units per output stream
constexpr UInt32 kMaxBlocks = 58;        // 5 x 8 bits per output stream
constexpr UInt32 kStreams = 5;

// This family writes format 4, readable from format 1 on. Format 3 added the owner generation and the output
// parameters; formats 1 and 2 carry none, and format 1 no receive-enable flag either.
constexpr UInt16 kFormat = 4;
constexpr UInt16 kFormatLowest = 1;
constexpr UInt16 kFirstFormatWithOwner = 3;

}  // namespace hb7::eeprom
