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
    {"core", 0x0000'1000, 0x0000'0040},
    {"node controller", 0x0000'0400, 0x0000'0080},
    {"node application", 0x0000'2000, 0x0000'0100},
};
constexpr std::size_t kConfigurationSpace = 0, kCoreSpace = 1, kNodeControllerSpace = 2, kNodeApplicationSpace = 3;

// The whole window, private space included: every space lies below this.
constexpr UInt32 kWindowBytes = 0x0000'2100;

// --- Configuration space (offsets from its start): the current bank, sixteen quadlets of HAL storage, the
// number of banks and one (offset, size) record per bank. The device ships with one bank right after its record.
constexpr UInt32 kCurrentBank = 0x00;
constexpr UInt32 kNumBanks = 0x44;
constexpr UInt32 kFirstBankRecord = 0x48;
constexpr UInt32 kShippedBankOffset = 0x50;
constexpr UInt32 kShippedBankSize = 0x10C;

// --- Core space (offsets from its start): the offsets of the ISP, VTR, sync and comm areas, then the plug
// layout table (a layout count and the layouts). The device describes no streams yet: no layouts, and the
// stream areas empty at the end of the space.
constexpr UInt32 kCoreIspOffset = 0x00;
constexpr UInt32 kCoreVtrOffset = 0x04;
constexpr UInt32 kCoreSyncOffset = 0x08;
constexpr UInt32 kCoreCommOffset = 0x0C;
constexpr UInt32 kCorePlugLayoutTable = 0x10;
constexpr UInt32 kCommArea = 0x20;        // where this device keeps its comm area
constexpr UInt32 kCommAreaBytes = 24;     // six quadlets
constexpr UInt32 kEmptyStreamAreas = 0x40;  // ISP, VTR and sync areas: nothing, at the end of the space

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

constexpr UInt64 windowAddress(UInt32 offset) { return kWindowBase + offset; }
constexpr UInt64 spaceAddress(std::size_t space, UInt32 offset) { return kWindowBase + kSpaces[space].offset + offset; }
constexpr UInt64 nodeControllerRegister(UInt32 offset) { return spaceAddress(kNodeControllerSpace, offset); }

}  // namespace fwsim::ksv
