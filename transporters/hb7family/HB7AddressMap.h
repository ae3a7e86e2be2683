// Where an HB7-family device keeps what the transporter reads and writes: offsets inside the four spaces of the
// device's address map (boot parameters, core, Tarn, application). Device data are big-endian.
#pragma once

#include "MacTypes.h"

namespace hb7 {

// Boot-parameter space: what the device keeps over power cycles.
constexpr UInt32 kBootTransporterMode = 0x000;     // 16 bits, copy of the Tarn-space transporter mode
constexpr UInt32 kBootInitTableValidity = 0x080;   // quadlet
constexpr UInt32 kBootHALDependentArea = 0x0C0;    // 64 bytes
constexpr UInt32 kBootInitTable = 0x300;           // up to kInitTableBytes
constexpr UInt32 kInitTableBytes = 1280;
constexpr UInt32 kHALEEPROMBytes = 64;

// Core space: the chips and the board, one window each.
constexpr UInt32 kCoreInternalSRAM = 0x0000000;
constexpr UInt32 kCoreCPURegisters = 0x0040000;
constexpr UInt32 kCoreHB7 = 0x0300000;
constexpr UInt32 kCoreInternalFlash = 0x0C00000;
constexpr UInt32 kCoreLQ6 = 0x1000000;
constexpr UInt32 kCoreLQ6Stride = 0x80000;
constexpr UInt32 kCorePortLED = 0x1280000;
constexpr UInt32 kCoreOutputPort = 0x1300000;
constexpr UInt32 kCoreInputPort = 0x1380000;
constexpr UInt32 kCoreLQ6Common = 0x1400000;
constexpr UInt32 kCoreDPRAM = 0x3000000;
constexpr UInt32 kCoreLink = 0x4000000;
constexpr UInt32 kCoreExternalFlash = 0x8000000;
constexpr UInt32 kCoreExternalSRAM = 0x8100000;

// Tarn space (the enabler address, stream requests and identify are the base transporter's).
constexpr UInt32 kTarnTransporterMode = 0x008;               // 16 bits
constexpr UInt32 kTarnPostedWritePartitionOffset = 0x104;    // quadlet
constexpr UInt32 kTarnTxControl = 0x108;                     // byte
constexpr UInt32 kTarnAsyncStatus = 0x110;                   // quadlet
constexpr UInt32 kTarnDataError = 0x120;                     // quadlet

// A device has one HB7 and at most four LQ6 chips; each chip transmits one stream, so five output streams.
constexpr UInt32 kMaxLQ6 = 4;
constexpr UInt32 kMaxOutputStreams = kMaxLQ6 + 1;

}  // namespace hb7
