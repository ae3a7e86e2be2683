// Code tables of the chips' fields: link speeds, AM824 label classes (IEC 61883-6) and sample bit sizes.
#pragma once

#include "MacTypes.h"

namespace hb7 {

// Speed field codes of the transmitters (Mbit/s); any other speed is sent at 400.
struct SpeedCode {
    UInt32 speed;
    UInt32 code;
};
constexpr SpeedCode kSpeedCodes[] = {{100, 0}, {200, 1}, {400, 2}};
constexpr UInt32 kFallbackSpeedCode = 2;
constexpr UInt32 kFallbackSpeed = 400;

// AM824 label ranges of IEC 61883-6 and the data type (label class) each stands for.
struct LabelRange {
    UInt8 first;
    UInt8 last;
    UInt32 dataType;
};
constexpr LabelRange kLabelRanges[] = {
    {0x00, 0x3F, 0x00},  // IEC 60958 conformant
    {0x40, 0x43, 0x40},  // multi-bit linear audio
    {0x80, 0x83, 0x80},  // MIDI conformant
};
// What a data type without a label class is written as.
constexpr UInt8 kUnknownLabel = 0xFF;

// Bit-size codes of the digital-audio and external-clock fields; codes 5-7 read as 24 bits.
constexpr UInt32 kBitSizeByCode[8] = {32, 24, 20, 18, 16, 24, 24, 24};
constexpr UInt32 kDefaultBitSizeCode = 1;  // 24 bits: what any other width is written as

}  // namespace hb7
