// Fixed latencies of the family's boards in ticks of 1/3072 bus cycle (24.576 MHz), by sample rate: dtPlay from
// a received sample to the converter output, dtHost from a sample to its transmission towards the computer.
#pragma once

#include "MacTypes.h"

namespace hb7 {

struct PhaseLatencyRow {
    UInt32 rate;
    UInt32 dtPlay;
    UInt32 dtHost;
};

constexpr PhaseLatencyRow kPhaseLatencies[] = {
    {44100, 524, 542},
    {48000, 482, 498},
    {88200, 261, 272},
    {96000, 240, 250},
};

// A board without LQ6 chips delays its received streams by this much more; with LQ6 chips nothing.
constexpr UInt32 kDtCorrectWithoutLQ6 = 117;

}  // namespace hb7
