// The simulated KSV device's register map. A KSV device publishes all of its control registers in one window
// of its address space: a 32-byte private space at 0xFFFF_E000_0000 gives the offset and size of four parameter
// spaces (configuration, core, node controller, node application), each counted from the window's start.
// Where those spaces lie inside the window is this device's own choice (a table below); everything inside them
// follows the layout the transporter reads.
#pragma once

#include <cstddef>

#include "MacTypes.h"

namespace fwsim::ksv {

constexpr UInt64 kWindowBase = 0xFFFF'E000'0000ull;

// The private space: eight quadlets, (offset, size) of each parameter space in the order below.
constexpr UInt32 kPrivateSpaceBytes = 32;

struct SpaceRow {
    const char* name;
    UInt32 offset;  // from kWindowBase
    UInt32 size;    // bytes
};

// In private-space order. The gaps between spaces are not implemented (address error), as on a real device.
constexpr SpaceRow kSpaces[4] = {
    {"configuration", 0x0000'0100, 0x0000'0200},
    {"core", 0x0000'1000, 0x0000'0600},
    {"node controller", 0x0000'0400, 0x0000'0080},
    {"node application", 0x0000'2000, 0x0000'0100},
};
constexpr std::size_t kConfigurationSpace = 0, kCoreSpace = 1, kNodeControllerSpace = 2, kNodeApplicationSpace = 3;

// The whole window, private space included: every space lies below this.
constexpr UInt32 kWindowBytes = 0x0000'2100;

// --- Configuration space (offsets from its start): the current bank, sixteen quadlets of HAL storage, the
// number of banks and one (offset, size) record per bank. The device ships with one bank right after its record
// (or, as a device fresh from the factory, with none: KsvDevice::banks).
constexpr UInt32 kCurrentBank = 0x00;
constexpr UInt32 kNumBanks = 0x44;
constexpr UInt32 kFirstBankRecord = 0x48;
constexpr UInt32 kShippedBankOffset = 0x50;
constexpr UInt32 kShippedBankSize = 0x10C;

// --- Core space (offsets from its start): the offsets of the ISP, VTR, sync and comm areas, then the plug
// layout table (KsvPlugLayouts.h) up to the comm area; ports, connection points and their names, the sync area
// and the sync sources' names after it.
constexpr UInt32 kCoreIspOffset = 0x00;
constexpr UInt32 kCoreVtrOffset = 0x04;
constexpr UInt32 kCoreSyncOffset = 0x08;
constexpr UInt32 kCoreCommOffset = 0x0C;
constexpr UInt32 kCorePlugLayoutTable = 0x10;
constexpr UInt32 kCommArea = 0x110;       // where this device keeps its comm area
constexpr UInt32 kCommAreaBytes = 24;     // six quadlets
constexpr UInt32 kIspArea = 0x140;        // kIspCount blocks of kIspBlockBytes
constexpr UInt32 kVtrArea = 0x260;        // kVtrCount blocks of kVtrBlockBytes
constexpr UInt32 kVtrNames = 0x380;       // one 36-byte name record per VTR
constexpr UInt32 kSyncArea = 0x500;       // the sync blocks below
constexpr UInt32 kSyncNames = 0x560;      // one 36-byte name record per sync source

// Isochronous stream ports: positions 0 and 1 of every six transmit, 2 to 5 receive.
constexpr UInt32 kIspCount = 6;
constexpr UInt32 kIspBlockBytes = 48;
// Registers of an ISP block. Those marked `attributed` carry the plug attribute in bits 31-16.
constexpr UInt32 kIspStart = 0x00;        // attributed; bit 0: the host asks the port to stream
constexpr UInt32 kIspIsochChannel = 0x04; // attributed; bit 15 valid, bits 5-0 channel
constexpr UInt32 kIspBandwidth = 0x08;    // bits 12-0: the bandwidth units the host allocated for the stream
constexpr UInt32 kIspEventType = 0x0C;
constexpr UInt32 kIspWordClockId = 0x10;  // attributed
constexpr UInt32 kIspSytOffset = 0x14;    // attributed
constexpr UInt32 kIspSpeed = 0x18;        // attributed
constexpr UInt32 kIspSy = 0x1C;           // attributed
constexpr UInt32 kIspSytDelay = 0x20;
constexpr UInt32 kIspFdf = 0x24;
constexpr UInt32 kIspRunning = 0x28;      // bit 0 follows START as soon as the port has (not) started
constexpr UInt32 kIspError = 0x2C;
// Fields of those registers: a transmitting port that runs with a valid channel sends on it.
constexpr UInt32 kIspChannelValid = 0x8000;
constexpr UInt32 kIspChannelBits = 0x3F;
constexpr UInt32 kIspBandwidthBits = 0x1FFF;
constexpr UInt32 kIspRunningBit = 0x1;

// Connection points (VTRs): 0-3 receive audio, 4 receive MIDI, 5-8 transmit audio, 9 transmit MIDI.
constexpr UInt32 kVtrCount = 10;
constexpr UInt32 kVtrBlockBytes = 28;
constexpr UInt32 kVtrNameOffset = 0x00;   // offset of the name record from the core space's start
constexpr UInt32 kVtrAttach = 0x04;       // attributed; bit 0
constexpr UInt32 kVtrIspId = 0x08;        // attributed; bit 15 flag, bits 14-0 ISP index
constexpr UInt32 kVtrSequence = 0x0C;     // attributed; bit 15 flag, bits 7-0
constexpr UInt32 kVtrSubsequence = 0x10;  // attributed; bit 15 flag, bits 2-0
constexpr UInt32 kVtrSubformat = 0x14;    // attributed; bits 3-0
constexpr UInt32 kVtrError = 0x18;        // bit 0

// The sync area (offsets from its start): two sync sources (local, then SYT), one group source choosing between
// them, one sync output fed by the group.
constexpr UInt32 kSyncSourceCount = 2;
constexpr UInt32 kSyncSourceBytes = 24;
constexpr UInt32 kSyncSources = 0x00;
constexpr UInt32 kSyncGroup = 0x30;       // 8 bytes and one quadlet per input
constexpr UInt32 kSyncGroupInputs = 2;
constexpr UInt32 kSyncOutput = 0x40;      // 12 bytes
// Sync source registers.
constexpr UInt32 kSyncSrcNameOffset = 0x00;
constexpr UInt32 kSyncSrcSfc = 0x04;      // one bit per rate: 32000, 44100, 48000, 88200, 96000, 176400, 192000
constexpr UInt32 kSyncSrcSytIspId = 0x08;
constexpr UInt32 kSyncSrcMode = 0x0C;     // 0 local, 1 SYT
constexpr UInt32 kSyncSrcOutputDelay = 0x10;
constexpr UInt32 kSyncSrcSupportedSfc = 0x14;
// Group source and sync output registers.
constexpr UInt32 kSyncGroupCurrentSel = 0x00;
constexpr UInt32 kSyncGroupNumInputs = 0x04;
constexpr UInt32 kSyncOutGroupId = 0x00;
constexpr UInt32 kSyncOutError = 0x04;
constexpr UInt32 kSyncOutPeriodCount = 0x08;  // 24 bits, follows the selected source's rate

constexpr UInt32 ispRegister(UInt32 isp, UInt32 reg) { return kIspArea + isp * kIspBlockBytes + reg; }
constexpr UInt32 vtrRegister(UInt32 vtr, UInt32 reg) { return kVtrArea + vtr * kVtrBlockBytes + reg; }
constexpr UInt32 syncSourceRegister(UInt32 source, UInt32 reg) {
    return kSyncArea + kSyncSources + source * kSyncSourceBytes + reg;
}
constexpr UInt32 syncGroupRegister(UInt32 reg) { return kSyncArea + kSyncGroup + reg; }
constexpr UInt32 syncOutputRegister(UInt32 reg) { return kSyncArea + kSyncOutput + reg; }

// Comm area quadlets, in order.
constexpr UInt32 kCommTransmissionMode = 0x00;
constexpr UInt32 kCommTransmissionModesSupported = 0x04;
constexpr UInt32 kCommMaxTxSytOffset = 0x08;
constexpr UInt32 kCommMaxRxSytOffset = 0x0C;
constexpr UInt32 kCommRxTargetPhase = 0x10;
constexpr UInt32 kCommRxPhaseTolerance = 0x14;

// --- Node-controller space (offsets from its start).
constexpr UInt32 kEnablerAddress = 0x00;        // 64 bits: node id of the controlling computer, its address
constexpr UInt32 kTransporterMode = 0x08;
constexpr UInt32 kCurrentPlugLayout = 0x0C;
constexpr UInt32 kIdentify = 0x10;
constexpr UInt32 kNicknameOffset = 0x14;         // bit 31 ignored; offset of the nickname record in this space
constexpr UInt32 kReboot = 0x18;
constexpr UInt32 kFirmwareRevisionOffset = 0x1C;  // bit 31 ignored; offset of the firmware revision record
// Where this device keeps its two name records (36 bytes each: header quadlet, length byte, 31 text bytes).
constexpr UInt32 kNicknameRecord = 0x20;
constexpr UInt32 kFirmwareRevisionRecord = 0x44;
constexpr UInt32 kNameRecordBytes = 36;
constexpr UInt32 kNameTextBytes = 31;

// The enabler-address register holds this when no computer controls the device (upper 16 bits all ones).
constexpr UInt64 kFreeEnablerAddress = 0xFFFF'0000'0000'0000ull;
// Writing this to REBOOT restarts the device; any other value is ignored. The key sits in the low half.
constexpr UInt32 kRebootKey = 0x0000'B007;

// --- Node-application space (offsets from its start).
constexpr UInt32 kFactorySetOffset = 0x0C;    // where in this space the factory-set register is
constexpr UInt32 kFactorySetAreaSize = 0x10;  // bytes of the factory-set register area
// Where this device keeps its factory-set register, and its states.
constexpr UInt32 kFactorySetRegister = 0xF0;
constexpr UInt32 kFactorySetAreaBytes = 4;
constexpr UInt32 kFactoryNotPossible = 0, kFactoryReady = 1, kFactoryBusy = 2;

constexpr UInt64 windowAddress(UInt32 offset) { return kWindowBase + offset; }
constexpr UInt64 spaceAddress(std::size_t space, UInt32 offset) { return kWindowBase + kSpaces[space].offset + offset; }
constexpr UInt64 nodeControllerRegister(UInt32 offset) { return spaceAddress(kNodeControllerSpace, offset); }
constexpr UInt64 coreRegister(UInt32 offset) { return spaceAddress(kCoreSpace, offset); }
constexpr UInt64 configurationRegister(UInt32 offset) { return spaceAddress(kConfigurationSpace, offset); }

}  // namespace fwsim::ksv
