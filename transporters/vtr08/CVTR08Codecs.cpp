// CVTR08Transporter: the static codecs of the LQ5 fields and the bandwidth inverse.
#include "CVTR08Transporter.h"

namespace {

constexpr UInt32 kCycleOffsetsPerCycle = 3072;
constexpr UInt32 kCycleOffsetBits = 12;
constexpr UInt32 kMinOverhead = 32;
constexpr UInt32 kMaxOverhead = 512;
// The overhead a request without bandwidth or sequences implies: the one a new output gets.
constexpr UInt32 kDefaultOverhead = 352;
constexpr UInt32 kCyclesPerSecond = 8000;

}  // namespace

UInt8 CVTR08Transporter::EncodeSpeed(UInt32 speed) { return speed == 100 ? 0 : 1; }
UInt32 CVTR08Transporter::DecodeSpeed(UInt8 code) { return code == 0 ? 100 : 200; }

UInt8 CVTR08Transporter::EncodeLabel(UInt32 dataType) {
    switch (dataType) {
    case 0: return 0x00;
    case 64: return 0x40;
    case 128: return 0x80;
    default: return 0xFF;
    }
}

// Each known label covers four codes, so 0x42 decodes to 64 just as 0x40 does. The 0xFF that
// EncodeLabel gives for an unknown type decodes to 0xFFFFFFFF.
UInt32 CVTR08Transporter::DecodeLabel(UInt8 label) {
    if (label <= 0x3F) return 0;
    if (label >= 0x40 && label <= 0x43) return 64;
    if (label >= 0x80 && label <= 0x83) return 128;
    return 0xFFFFFFFF;
}

// The top four bits count cycles and the low twelve hold the offset within one: 0x2100 is 2 * 3072
// + 256 = 6400. CycleTimeFromCycleOffset turns 6400 back into 0x2100, and wraps to 0 at 16 cycles.
UInt32 CVTR08Transporter::CycleTimeToCycleOffset(UInt16 cycleTime) {
    return (UInt32{cycleTime} >> kCycleOffsetBits) * kCycleOffsetsPerCycle + (cycleTime & 0xFFFu);
}

UInt16 CVTR08Transporter::CycleTimeFromCycleOffset(UInt32 offset) {
    return static_cast<UInt16>(((offset / kCycleOffsetsPerCycle) << kCycleOffsetBits) | (offset % kCycleOffsetsPerCycle));
}

void CVTR08Transporter::SpecurateOverheadAndMaxBlocks(UInt32 bandwidth, UInt32 sequences, UInt32 dataRate, UInt32 rate,
                                                      UInt32* overhead, UInt32* blocks) {
    *blocks = SFCToSYTInterval(rate);
    if (bandwidth == 0 || sequences == 0) {
        *overhead = kDefaultOverhead;
        return;
    }
    const UInt32 minimum = (rate + kCyclesPerSecond - 1) / kCyclesPerSecond;
    for (;;) {
        // A bandwidth too small for the blocks turns negative through the cast and falls through
        // to a smaller block count. With 2 sequences, data rate 16 and bandwidth 350, 8 blocks
        // leave 350 - 336 = 14, below 32; 7 blocks leave 46, which is accepted.
        const auto left = static_cast<SInt32>(bandwidth - (*blocks * sequences + 5) * dataRate);
        if (left > static_cast<SInt32>(kMaxOverhead)) {
            *overhead = kMaxOverhead;
            return;
        }
        if (left >= static_cast<SInt32>(kMinOverhead)) {
            *overhead = static_cast<UInt32>(left);
            return;
        }
        if (*blocks <= minimum) {
            *overhead = kMinOverhead;
            return;
        }
        --*blocks;
    }
}
