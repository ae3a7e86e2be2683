// The isochronous resource manager's registers of the first bus of the computer's first FireWire interface, read
// through the wrapper's FireWire objects, which are made for one reading and closed and deleted however it ends.
// Nothing when a step of the reading fails.
#pragma once

#include <cstdint>
#include <optional>

// BANDWIDTH_AVAILABLE: the allocation units still free.
std::optional<std::uint32_t> TarnReadBandwidthAvailable();
// CHANNELS_AVAILABLE_HI and _LO as one word, HI in the high half; a set bit is a free channel (TarnChannelBit).
std::optional<std::uint64_t> TarnReadChannelsAvailable();

// IEEE 1394 CHANNELS_AVAILABLE: the most significant bit of HI is channel 0, that of LO channel 32.
constexpr std::uint32_t kTarnHighestChannel = 63;
constexpr std::uint64_t TarnChannelBit(std::uint32_t channel) { return std::uint64_t{1} << (kTarnHighestChannel - channel); }
