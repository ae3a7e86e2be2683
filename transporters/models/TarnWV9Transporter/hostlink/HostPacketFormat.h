// The serial link between the WV9 board's host instrument and the computer. The board writes each packet from the
// host, in one write, to the start of a 160-byte space on the computer. Packets are framed like MIDI
// system-exclusive messages: 0xF0, a byte count, fields (a tag byte with the top bit set, then 7-bit value
// bytes), 0xF7.
#pragma once

#include "MacTypes.h"

namespace wv9 {

inline constexpr UInt32 kSerialSpaceBytes = 160;

inline constexpr UInt8 kPacketStart = 0xF0;
inline constexpr UInt8 kPacketEnd = 0xF7;
// Byte 1 counts the bytes of the field area from byte 2 on that may be scanned.
inline constexpr UInt32 kScanCountAt = 1;
inline constexpr UInt32 kFieldsAt = 2;

// Field tags and the sizes of their values.
inline constexpr UInt8 kTagVersion = 0x80;     // text of up to 5 characters, ended by a zero byte or the limit
inline constexpr UInt8 kTagModuleID = 0x81;    // 4 bytes: the top bits of the 3 id bytes, then the 3 low 7-bit parts
inline constexpr UInt8 kTagModuleName = 0x82;  // text of up to 32 characters
inline constexpr UInt8 kTagPlugCounts = 0x83;  // audio inputs, audio outputs, MIDI inputs, MIDI outputs
inline constexpr UInt8 kTagSFCMask = 0x84;     // 1 byte: bit 0 44100, bit 1 48000, bit 2 88200, bit 3 96000 Hz
inline constexpr UInt32 kVersionChars = 5;
inline constexpr UInt32 kModuleIDBytes = 4;
inline constexpr UInt32 kModuleNameChars = 32;
inline constexpr UInt32 kPlugCountBytes = 4;

// The byte the computer sends the host to ask for its configuration packet.
inline constexpr UInt8 kRequestConfiguration = 0xF8;

}  // namespace wv9
