// The simulated HB7/LQ6 device's register map: where its four spaces lie behind the address map at
// 0xFFFF_E000_0000, and what each space holds. One row per backed range, with its reason.
#pragma once

#include "MacTypes.h"
#include "fwsim/devices/TarnDevice.h"

namespace fwsim::hb7dev {

// In address-map order. The boot parameters end with the 1280-byte init table at +0x300; the core space reaches
// the external SRAM at +0x8100000 (only the windows below are backed). The init table addresses the Tarn space,
// like each chip's register window, by the address bits above 16, so the space starts on a 64 KiB boundary.
constexpr SpaceRow kSpaces[4] = {
    {"boot parameters", 0x0000'0100, 0x0000'0800},
    {"core", 0x0100'0000, 0x0820'0000},
    {"Tarn", 0x0001'0000, 0x0000'0200},
    {"application", 0x0000'2000, 0x0000'1000},
};

// Boot parameters.
constexpr UInt32 kBootTransporterMode = 0x000;  // 16-bit copy of the Tarn-space mode
constexpr UInt32 kBootInitTableValidity = 0x080;  // 0x00010203: the table at kBootInitTable is replayed at restart
constexpr UInt32 kInitTableValid = 0x00010203;
constexpr UInt32 kBootHALArea = 0x0C0;            // 64 bytes of the transporter's own
constexpr UInt32 kBootInitTable = 0x300;          // the register-write script the firmware replays

// Core space windows: {offset, bytes}.
struct Window {
    UInt32 offset;
    UInt32 bytes;
};
constexpr Window kCPURegisters{0x0040000, 0x3004};  // control at +0, reboot key at +0x3000
constexpr UInt32 kCPUControl = 0x0000;
constexpr UInt32 kCPURebootKey = 0x3000;
constexpr UInt32 kRebootKeyValue = 0x5A5A0001;       // writing this to the control register restarts the CPU
constexpr Window kHB7{0x0300000, 256};
constexpr UInt32 kLQ6Base = 0x1000000;
constexpr UInt32 kLQ6Stride = 0x80000;
constexpr UInt32 kLQ6Bytes = 512;
constexpr UInt32 kLQ6Presence = 0x2A;                // chip revision; 0 or above 31 reads as no chip
constexpr UInt8 kLQ6Revision = 0x03;
constexpr UInt32 kMaxLQ6 = 4;
// Out-FIFO tables: HB7 audio stream s in register 73 + s/2 (bits 0-2 even, 4-6 odd); LQ6 stream s in 192 + s.
constexpr UInt32 kHB7OutFifoTable = 73;
constexpr UInt32 kHB7AudioStreams = 8;
constexpr UInt32 kLQ6OutFifoTable = 192;
constexpr UInt32 kLQ6RxStreams = 32;
// Transmitters: the HB7's (transmit stream 0) and each LQ6's (stream 1 + chip) channel register holds 0x40 OR the
// channel it sends on, 0 for none.
constexpr UInt32 kHB7TxChannel = 21;
constexpr UInt32 kLQ6TxChannel = 49;
constexpr UInt8 kTxChannelValid = 0x40;
constexpr UInt8 kTxChannelBits = 0x3F;
constexpr Window kPortLED{0x1280000, 1};
constexpr Window kOutputPort{0x1300000, 1};
constexpr Window kVersionText{0x00C0FFC0, 64};
constexpr Window kExternalSRAM{0x8100000, 32};

// Tarn space.
constexpr UInt32 kEnablerAddress = 0x000;   // 64-bit claim
constexpr UInt32 kTransporterMode = 0x008;  // 16 bits (quadlet backed)
constexpr UInt32 kFirstRequest = 0x00C;     // quadlet n: bandwidth (high half), channel (low half)
constexpr UInt32 kRequestSlots = 5;         // the HB7 and up to four LQ6 transmitters
constexpr UInt32 kInputPortAddress = 0x020; // 64-bit claim
constexpr UInt32 kSerialDataOut = 0x028;
constexpr UInt32 kIdentify = 0x100;
constexpr UInt32 kPostedWriteOffset = 0x104;
constexpr UInt32 kTxControl = 0x108;        // byte (quadlet backed)
// TX control states with bit 0 set (transmitting, and the suspended and waiting states) have the firmware run its
// transmitters: each sends on its channel with the bandwidth its request quadlet records.
constexpr UInt8 kTxControlTransmitting = 0x01;
constexpr UInt32 kZKModeRegister = 0x133;     // the ZK16 card's mode register, inside the status block
constexpr UInt8 kZKModeZK8 = 1, kZKModeZK16 = 2;
constexpr UInt8 kOutputPortModeSwitch = 0x80;  // the ZK16 card's mode switch
constexpr UInt32 kZK16Model = 0x120000;        // the ZK16 card's model id and unit key 0x39
// Its LQ6's digital-audio lines match the switch: four sequences per line with both bit clocks in the ZK16
// position (16 channels), one per line in the ZK8 position; the external word clock normalised by -2 either way.
constexpr UInt32 kLQ6DAFormatInput = 64, kLQ6DAFormatOutput = 240, kLQ6DALines = 16;
constexpr UInt8 kLQ6FourPerLine = 0x08;
constexpr UInt32 kLQ6ClockFlags = 39;
constexpr UInt8 kLQ6BitClocks = 0x18;
constexpr UInt32 kLQ6EWCKINormalize = 185;
constexpr UInt8 kLQ6NormalizeSingleSpeed = 0xFE;
constexpr UInt8 kOutputPortSlave = 0x04;       // written: 1 = word-clock slave
constexpr UInt8 kOutputPortNotMaster = 0x08;   // read: 0 = the device is word-clock master
constexpr UInt32 kStatus = 0x110;           // diagnostic and receive status registers 0x110-0x133
constexpr UInt32 kStatusBytes = 0x24;
constexpr UInt32 kModelDependSwitch = 0x132;  // QD4: bit 0 enables the MWC_S polling
// The unit key 0x39 of a QD4 (its vendor key is the family's).
constexpr UInt32 kQD4TarnModel = 0x0000D4;
// The unit key 0x39 of a WV9 board.
constexpr UInt32 kWV9TarnModel = 0x0000F9;
// The RJ6's model id and unit key 0x39 (the bundle HAL-4c7e15-0000e6).
constexpr UInt32 kRJ6TarnModel = 0x0000E6;

constexpr UInt32 kPostedWriteOffsetValue = 0x100;
// An address register holding this is unclaimed (upper 16 bits all ones).
using fwsim::kFreeAddress;

constexpr UInt64 spaceAddress(std::size_t space, UInt32 offset) {
    return kAddressMapBase + kSpaces[space].offset + offset;
}
constexpr UInt64 tarnRegister(UInt32 offset) { return spaceAddress(kTarnSpace, offset); }
constexpr UInt64 coreAddress(UInt32 offset) { return spaceAddress(kCoreSpace, offset); }
constexpr UInt64 bootAddress(UInt32 offset) { return spaceAddress(kBootSpace, offset); }
constexpr UInt64 hb7Register(UInt32 r) { return coreAddress(kHB7.offset + r); }
constexpr UInt64 lq6Register(UInt32 chip, UInt32 r) { return coreAddress(kLQ6Base + chip * kLQ6Stride + r); }

}  // namespace fwsim::hb7dev
