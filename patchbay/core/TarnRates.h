// The sample rates a node's master and slave rate masks hold, in rising order: bit k of a mask is the k-th rate.
#pragma once

#include <cstdint>

inline constexpr std::uint32_t kTarnMaskRates[] = {32000, 44100, 48000, 88200, 96000, 192000};
