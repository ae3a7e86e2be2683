// The LQ5 stream block's registers: 256 bytes, register number = byte offset. Channel fields hold the channel in
// bits 0-5 with bit 6 set; a channel byte of 0 means no channel.
#pragma once

#include "MacTypes.h"

namespace lq5 {

constexpr UInt32 kRegisterCount = 256;

constexpr UInt32 kOutputStart = 0x00;     // 0x9D starts the output
constexpr UInt8 kOutputStartValue = 0x9D;
constexpr UInt32 kSYTCopy = 0x10;         // bit 2
constexpr UInt8 kSYTCopyBit = 0x04;
constexpr UInt32 kOutputControl = 0x14;   // bit 7 enable, bit 6 blocking mode
constexpr UInt32 kOutputChannel = 0x15;
constexpr UInt32 kOutputSpeed = 0x16;     // speed code in bits 4-5
constexpr UInt32 kOutputDBS = 0x18;       // data-block size: audio + MIDI sequences
constexpr UInt32 kOutputFDF = 0x19;
constexpr UInt32 kOutputAudioCount = 0x1A;  // bits 0-3
constexpr UInt32 kOutputDataType = 0x1B;
constexpr UInt32 kTransferDelayHigh = 0x20;
constexpr UInt32 kTransferDelayLow = 0x21;
constexpr UInt32 kWCKIDifferenceHigh = 0x22;  // bits 11-4 of the difference
constexpr UInt32 kDAIn = 0x23;            // format bits 0-1, bit-size code bits 2-4
constexpr UInt32 kOutputMIDICount = 0x24; // bits 0-1
constexpr UInt32 kInputControl = 0x2E;    // bit 7
constexpr UInt32 kSYTSynchChannel = 0x3B;
constexpr UInt32 kRxSYTDelayHigh = 0x3C;
constexpr UInt32 kRxSYTDelayLow = 0x3D;
constexpr UInt32 kPLL = 0x3E;             // MCK bits 2-3, VCO bits 0-1
constexpr UInt32 kExtClock = 0x40;        // format bits 0-1, bit-size code bits 2-4, bit 7 enable
constexpr UInt32 kRxMute = 0x4D;          // bit n-1 mutes input n
constexpr UInt32 kAutoMute = 0x4E;
constexpr UInt32 kWCKIDifferenceLow = 0x9F;  // bits 3-0 of the difference
constexpr UInt32 kMIDIInputBlock = 0xD0;

constexpr UInt8 kEnableBit = 0x80;
constexpr UInt8 kBlockingModeBit = 0x40;
constexpr UInt8 kChannelBit = 0x40;
constexpr UInt8 kChannelMask = 0x3F;

// Offsets inside an input block.
constexpr UInt32 kBlockControl = 0, kBlockChannel = 1, kBlockSequence = 2, kBlockFDF = 3, kBlockDataType = 4;
constexpr UInt32 kBlockSubsequence = 5;  // MIDI block only

// The block of input stream n: 0xD0 for the MIDI stream 0, 0x50 + 16 (n - 1) for audio streams 1..8.
constexpr UInt32 inputBlock(UInt32 n) { return n == 0 ? kMIDIInputBlock : 0x50 + 16 * (n - 1); }

// The field forms.
constexpr UInt8 channelByte(UInt32 channel) { return static_cast<UInt8>((channel & kChannelMask) | kChannelBit); }

}  // namespace lq5
