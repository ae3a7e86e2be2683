// Where the VTR08 board keeps its registers: offsets inside the Tarn address map's spaces and the board's fixed
// addresses. The transporter adds them to the space addresses the device's address map gives.
#pragma once

#include "MacTypes.h"

namespace vtr08 {

// Boot-parameter space.
constexpr UInt32 kHALDependentArea = 0xC0;     // the 64-byte HAL EEPROM area
constexpr UInt32 kHALEEPROMBytes = 64;
constexpr UInt32 kInitTableOffset = 0x300;     // the init-table image; its first byte is the validity flag
constexpr UInt32 kInitTableMaxBytes = 1280;

// Core space.
constexpr UInt32 kCoreROM = 0x0;
constexpr UInt32 kCoreLQ5 = 0x800000;          // 256 byte-wide LQ5 registers
constexpr UInt32 kCoreJK40 = 0xC00000;         // the link chip
constexpr UInt32 kCoreDRAM = 0x1000000;
constexpr UInt32 kCoreSH2InternalDevices = 0xFFFF8000;  // the CPU's peripheral window
constexpr UInt32 kCoreSH2InternalRAM = 0xFFFFF000;

// Tarn space.
constexpr UInt32 kTARNTransporterMode = 0x08;            // quadlet
constexpr UInt32 kTARNBandwidthRequest = 0x0C;           // 16 bits, the device's one request pair
constexpr UInt32 kTARNChannelRequest = 0x10;             // 16 bits
constexpr UInt32 kTARNPostedWritePartitionOffset = 0x104;

// The board's own registers.
constexpr UInt64 kRxDelayOffsetRegister = 0xFFFF'ED10'1000ull;  // eight big-endian signed 16-bit offsets
constexpr UInt32 kRxDelayOffsetBytes = 16;
constexpr UInt64 kTxControlRegister = 0xFFFF'ED10'1010ull;      // 1 byte; bit 0: transmitting
constexpr UInt64 kErrorRegister = 0xFFFF'ED10'1014ull;          // quadlet of error bits
constexpr UInt64 kFirmwareVersion = 0xFFFF'ED10'2000ull;        // 16 bytes
constexpr UInt32 kFirmwareVersionBytes = 16;
// IEEE 1212 RESET_START in the node's CSR space: any write restarts the node.
constexpr UInt64 kCSRResetStart = 0xFFFF'F000'000Cull;

// Bits of the error register.
constexpr UInt32 kErrorMIDIInput = 1u << 14;  // input stream 0
constexpr UInt32 kErrorSYTUnlocked = 1u << 15;
constexpr UInt32 errorStatus2Bit(UInt32 stream) { return 1u << (15 + stream); }  // input stream 1..8, status 2
constexpr UInt32 errorStatus1Bit(UInt32 stream) { return 1u << (23 + stream); }  // input stream 1..8, status 1

// HAL EEPROM area layout.
constexpr UInt32 kEEPROMVersionMajor = 0;  // 16 bits, big-endian
constexpr UInt32 kEEPROMVersionMinor = 2;
constexpr UInt32 kEEPROMNickname = 4;      // 32 characters, NUL-terminated when shorter
constexpr UInt32 kEEPROMNicknameBytes = 32;
constexpr UInt32 kEEPROMFlags = 0x24;
constexpr UInt8 kEEPROMRxEnabled = 0x80;
// The area's layout version that this transporter writes.
constexpr UInt16 kEEPROMMajor = 2;
constexpr UInt16 kEEPROMMinor = 1;

}  // namespace vtr08
