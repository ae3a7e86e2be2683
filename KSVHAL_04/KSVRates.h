// The sampling rates of the KSV register map. A rate mask (a type entry's supported rates, a sync source's
// current and supported rates) gives bit k to the k-th rate below: the rates of the IEC 61883-6 SFC codes 0 to 6.
// Bit 7 stands for any other rate.
#pragma once

#include <iterator>
#include <vector>

#include "MacTypes.h"

namespace ksvhal {

inline constexpr UInt32 kRatesHz[] = {32000, 44100, 48000, 88200, 96000, 176400, 192000};
inline constexpr UInt32 kNumRates = static_cast<UInt32>(std::size(kRatesHz));
inline constexpr UInt32 kOtherRateBit = 7;
// No sampling-rate code: none cached or none read yet.
inline constexpr UInt32 kNoRate = 0xFFFFFFFF;

// The bit of a rate in Hz; kOtherRateBit for a rate not listed.
constexpr UInt32 RateBit(UInt32 rateHz) {
    for (UInt32 k = 0; k < kNumRates; ++k)
        if (kRatesHz[k] == rateHz) return k;
    return kOtherRateBit;
}

// The rates of the mask's bits 0-6, in bit order, appended to `list`.
inline void AppendRates(UInt32 mask, std::vector<UInt32>& list) {
    for (UInt32 k = 0; k < kNumRates; ++k)
        if ((mask >> k) & 1) list.push_back(kRatesHz[k]);
}

}  // namespace ksvhal
