// Isochronous channel numbers in the 64-bit form of the resource manager's CHANNELS_AVAILABLE registers: the
// high word holds channels 0-31, the low word channels 32-63, and in each word the most significant bit is the
// lowest channel (IEEE 1394 CSR CHANNELS_AVAILABLE_HI/LO); a set bit means free.
#pragma once

#include "MacTypes.h"
#include "TarnSentinels.h"

namespace tarn_model {

using VelmorTarn::kNoIsochChannel;
inline constexpr UInt32 kHighestIsochChannel = 63;
// A replacement for a refused channel is never picked below this one: channels 0 and 1 stay for whoever asks
// for them by number.
inline constexpr UInt32 kLowestReplacementChannel = 2;

constexpr UInt64 channelBit(UInt32 channel) { return UInt64{1} << (kHighestIsochChannel - channel); }

// The lowest free channel from kLowestReplacementChannel up, cleared in the mask so that it is not picked
// again; kNoIsochChannel when none is free.
constexpr UInt32 takeLowestFreeChannel(UInt64& mask) {
    for (UInt32 channel = kLowestReplacementChannel; channel <= kHighestIsochChannel; ++channel) {
        if ((mask & channelBit(channel)) != 0) {
            mask &= ~channelBit(channel);
            return channel;
        }
    }
    return kNoIsochChannel;
}

}  // namespace tarn_model
