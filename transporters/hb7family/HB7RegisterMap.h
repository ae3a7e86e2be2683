// The HB7 node controller's 256 one-byte registers (offsets in decimal, bit 0 least significant). Two-byte values
// are big-endian over two registers, the high byte at the lower offset.
#pragma once

#include "MacTypes.h"

namespace hb7::reg {

constexpr UInt32 kCount = 256;

constexpr UInt32 kControl = 0;             // the transmit start writes kTxStart
constexpr UInt8 kTxStart = 0x9D;
constexpr UInt32 kCascade = 16;            // bit 7: audio receivers left to another chip
constexpr UInt32 kTxEnable = 20;           // bit 7 enable, bit 6 blocking, bits 0-5 kTxEnableLow*
constexpr UInt8 kTxEnableLow = 0x04;
constexpr UInt8 kTxEnableLowCascade = 0x14;
constexpr UInt32 kTxChannel = 21;          // 0x40 OR channel
constexpr UInt32 kTxSpeed = 22;            // bits 4-5: speed code
constexpr UInt32 kTxDataBlockSize = 24;    // audio sequences + MIDI sequences
constexpr UInt32 kTxFDF = 25;
constexpr UInt32 kTxAudioCount = 26;       // bits 0-3
constexpr UInt32 kTxLabel = 27;
constexpr UInt32 kTxTransferDelay = 32;    // 16 bits, cycle form
constexpr UInt32 kWCKIDifferenceHigh = 34; // bits 4-11 of the difference
constexpr UInt32 kDAIn = 35;               // bits 0-1 format, bits 2-4 bit-size code
constexpr UInt32 kTxMIDICount = 36;        // bits 0-1
constexpr UInt32 kRxEnable = 46;           // bit 7; low bits kRxEnableLow*
constexpr UInt8 kRxEnableLow = 0x20;
constexpr UInt8 kRxEnableLowCascade = 0x30;
constexpr UInt32 kSYTSyncChannel = 59;
constexpr UInt32 kRxSYTDelayOffset = 60;   // signed 16 bits
constexpr UInt32 kExtClock = 64;           // bit 7 enable, bits 2-4 bit-size code, bits 0-1 format
constexpr UInt32 kOutFifoTable = 73;       // 73-76: audio stream s in 73 + s/2, bits 0-2 (even) or 4-6 (odd)
constexpr UInt32 kRxMute = 77;             // bit s: audio stream s
constexpr UInt32 kAutoMute = 78;
constexpr UInt32 kPCorrect = 94;           // bit 7
constexpr UInt32 kWCKIDifferenceLow = 159; // bits 0-3 of the difference

// Audio FIFO f (0-7) and MIDI FIFO m (0-7) blocks, 16 registers apart.
constexpr UInt32 kFifoStride = 16;
constexpr UInt32 kAudioFifoControl = 80;   // bit 7 enable
constexpr UInt32 kAudioFifoChannel = 81;
constexpr UInt32 kAudioFifoSequence = 82;  // bits 0-6
constexpr UInt32 kAudioFifoFDF = 83;
constexpr UInt32 kAudioFifoLabel = 84;
constexpr UInt32 kMIDIFifoControl = 86;    // bit 7 enable, bits 0-2 subsequence
constexpr UInt32 kMIDIFifoChannel = 87;
constexpr UInt32 kMIDIFifoSequence = 88;   // bits 0-6

constexpr UInt32 kAudioFifos = 8;
constexpr UInt32 kMIDIFifos = 8;
constexpr UInt32 kFirstAudioRxStream = 8;  // receive streams 0-7 MIDI, 8-15 audio
constexpr UInt32 kRxStreams = 16;
constexpr UInt32 kTxAudioSequences = 8;
constexpr UInt32 kTxMIDISequences = 1;
constexpr UInt32 kTxMIDISubsequences = 8;

}  // namespace hb7::reg
