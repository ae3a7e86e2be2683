// The test node's register map. At 0xFFFF_E000_0000 every Tarn device answers an address map of eight big-endian
// quadlets: offset and size of its boot-parameter, core, Tarn and application spaces. The Tarn space holds the
// enabler-address claim, the stream request registers, the input-port address, serial data out, the sample rate and
// identify.
#pragma once

#include "MacTypes.h"
#include "fwsim/devices/TarnDevice.h"

namespace fwsim::testnode {

// In address-map order: boot parameters, core, Tarn, application. The core space is large because its version
// register sits near its end; only its start and that register are backed.
constexpr SpaceRow kSpaces[4] = {
    {"boot parameters", 0x0000'0100, 0x0000'0100},
    {"core", 0x0010'0000, 0x00C1'0000},
    {"Tarn", 0x0000'1000, 0x0000'0200},
    {"application", 0x0000'2000, 0x0000'1000},
};

constexpr UInt32 kCoreBackedBytes = 0x100;
constexpr UInt32 kCoreVersion = 0x00C0'FFC0;  // from the core space

// Registers from the start of the Tarn space.
constexpr UInt32 kEnablerAddress = 0x00;      // 64-bit, read and compare-and-swap
constexpr UInt32 kFirstStreamRequest = 0x0C;  // quadlet n at 12 + 4n: bandwidth (high half), channel (low half)
constexpr UInt32 kStreamRequestCount = 4;
// The test node has no stream engine of its own to start: it sends stream n on the channel its request names
// (below 64) whenever the request gives it bandwidth, as a device a transporter starts by writing the request.
constexpr UInt32 kLastChannel = 63;
constexpr UInt32 kInputPortAddress = 0x20;    // 64-bit, read and compare-and-swap
constexpr UInt32 kSerialDataOut = 0x28;       // quadlet; every write is kept
// The rate the device runs at, in Hz (quadlet, read and write; 48000 at power-up, kept across bus resets). A device
// keeps the rate it was set to, so a program started later reads back the rate another program set.
constexpr UInt32 kSampleRate = 0x2C;
constexpr UInt32 kPowerUpSampleRate = 48000;
constexpr UInt32 kIdentify = 0x100;           // quadlet; every write counts as one identify request

// An address register holding this is unclaimed (upper 16 bits all ones).
using fwsim::kFreeAddress;

constexpr UInt64 tarnRegister(UInt32 offset) { return kAddressMapBase + kSpaces[kTarnSpace].offset + offset; }

}  // namespace fwsim::testnode
