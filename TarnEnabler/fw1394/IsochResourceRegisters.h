// IEEE 1394 serial-bus resource registers of the isochronous resource manager, at offset high 0xFFFF of the
// node 0xFFC0 | physical id.
#pragma once

#include "MacTypes.h"

namespace fw1394 {

constexpr UInt16 kCSRAddressHigh = 0xFFFF;
constexpr UInt32 kBusManagerIDLow = 0xF000021C;
constexpr UInt32 kBandwidthAvailableLow = 0xF0000220;
// Channel 0 is the most significant bit of CHANNELS_AVAILABLE_HI, channel 32 that of _LO; 1 means free.
constexpr UInt32 kChannelsAvailableHiLow = 0xF0000224;
constexpr UInt32 kChannelsAvailableLoLow = 0xF0000228;

constexpr UInt64 kBusManagerIDOffset = (UInt64{kCSRAddressHigh} << 32) | kBusManagerIDLow;

// BANDWIDTH_AVAILABLE after a bus reset: 4915 allocation units of a 125 us cycle.
constexpr UInt32 kInitialBandwidthUnits = 4915;
constexpr UInt32 kIsochChannelCount = 64;

}  // namespace fw1394
