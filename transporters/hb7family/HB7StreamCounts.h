// How many streams an HB7-family device has, from its number of LQ6 chips, and where a stream id lies. The HB7
// transmits one stream and each LQ6 chip one more. The HB7 receives 8 MIDI streams, and 8 audio streams on boards
// without LQ6 chips; each LQ6 chip receives 32 audio streams. The transporter and its init table count alike.
#pragma once

#include "MacTypes.h"

namespace hb7 {

constexpr UInt32 kHB7InputStreamsAlone = 16;
constexpr UInt32 kHB7InputStreamsWithLQ6 = 8;
constexpr UInt32 kInputStreamsPerLQ6 = 32;

struct StreamCounts {
    UInt32 outputs;
    UInt32 inputs;
    UInt32 hb7Inputs;
    UInt32 inputsPerLQ6;
};

constexpr StreamCounts CountStreams(UInt32 numLQ6) {
    const UInt32 hb7Inputs = numLQ6 == 0 ? kHB7InputStreamsAlone : kHB7InputStreamsWithLQ6;
    const UInt32 perLQ6 = numLQ6 == 0 ? 0 : kInputStreamsPerLQ6;
    return {numLQ6 + 1, numLQ6 * perLQ6 + hb7Inputs, hb7Inputs, perLQ6};
}

// The LQ6 chip and its own receive stream of a receive id at or above the HB7's receive count.
constexpr void LocateLQ6Input(UInt32 id, UInt32 hb7Inputs, UInt32* chip, UInt32* sub) {
    const UInt32 d = id - hb7Inputs;
    if (chip != nullptr) *chip = d / kInputStreamsPerLQ6;
    if (sub != nullptr) *sub = d % kInputStreamsPerLQ6;
}

}  // namespace hb7
