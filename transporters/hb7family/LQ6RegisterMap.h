// An LQ6 stream chip's 512 one-byte registers (offsets in decimal, bit 0 least significant). Two-byte values are
// big-endian over two registers, the high byte at the lower offset.
#pragma once

#include "MacTypes.h"

namespace lq6::reg {

constexpr UInt32 kCount = 512;

constexpr UInt32 kControl = 0;              // the transmit start writes kTxStart
constexpr UInt8 kTxStart = 0xA9;
constexpr UInt32 kClockFlags = 39;          // bit 4 input-side bit clock, bit 3 output-side bit clock, bit 2 SYT copy
constexpr UInt32 kTxEnable = 48;            // bit 7 enable, bit 6 blocking, bit 4 set on every enable write, bit 3 high rate
constexpr UInt32 kTxChannel = 49;
constexpr UInt32 kTxSpeed = 50;             // bits 4-5
constexpr UInt32 kTxDataBlockSize = 52;
constexpr UInt32 kTxFDF = 53;
constexpr UInt32 kTxAudioCount = 54;        // bits 0-5
constexpr UInt32 kTxLabel = 55;
constexpr UInt32 kTxTransferDelay = 56;     // 16 bits
constexpr UInt32 kWCKIPhase = 58;           // bits 0-6
constexpr UInt32 kWCKIDifferenceHigh = 60;
constexpr UInt32 kWCKIDifferenceLow = 61;
constexpr UInt32 kDAFormatInput = 64;       // + interface (0-15): bit 4 LSB first, bit 3 4 seq/line, bits 0-2 bit size
constexpr UInt32 kRxEnable = 80;            // bit 7 enable, bit 6 high rate
constexpr UInt32 kSYTSyncChannel = 96;
constexpr UInt32 kRxSYTDelayOffset = 98;    // signed 16 bits
constexpr UInt32 kPLL = 100;                // bits 2-3 MCK, bits 0-1 VCO
constexpr UInt32 kReceiveDelayOffset = 112; // + 2 x FIFO, signed 16 bits
constexpr UInt32 kEWCKIEnable = 184;        // bit 7; written as a whole byte
constexpr UInt32 kEWCKINormalize = 185;     // signed byte
constexpr UInt32 kEWCKIDifferenceHigh = 186;
constexpr UInt32 kEWCKIDifferenceLow = 187;
constexpr UInt32 kEWCKODifferenceHigh = 188;
constexpr UInt32 kEWCKODifferenceLow = 189;
constexpr UInt32 kEWCKIPhaseDifference = 190;  // 16 bits
constexpr UInt32 kOutFifoTable = 192;       // + stream: bits 0-4
constexpr UInt32 kRxMute = 224;             // 224-227: stream s in 224 + s/8, bit s mod 8
constexpr UInt32 kAutoMute = 228;           // bits 0-2
constexpr UInt32 kAutoChannelReset = 229;   // bit 0
constexpr UInt32 kWCKOPhase = 230;          // bits 0-6
constexpr UInt32 kDAFormatOutput = 240;     // + interface (0-15)

// Receive FIFO f (0-31), 8 registers apart.
constexpr UInt32 kFifoStride = 8;
constexpr UInt32 kFifoControl = 256;        // bit 7 enable
constexpr UInt32 kFifoChannel = 257;
constexpr UInt32 kFifoSequence = 258;
constexpr UInt32 kFifoFDF = 259;
constexpr UInt32 kFifoLabel = 260;

constexpr UInt32 kFifos = 32;
constexpr UInt32 kRxStreams = 32;
// Above the base rate only FIFOs and receive streams 0-15 are usable and the transmitter carries 16 sequences.
constexpr UInt32 kHighRateFifos = 16;
constexpr UInt32 kTxSequences = 32;
constexpr UInt32 kTxSequencesHighRate = 16;
constexpr UInt32 kDigitalAudioInterfaces = 16;
constexpr UInt32 kMaxRxSequenceNumber = 255;

}  // namespace lq6::reg
