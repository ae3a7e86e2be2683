// CHB7Transporter: the speed and label codes of the chips' fields and the cycle form of a delay.
#include "CHB7Transporter.h"
#include "HB7Codes.h"
#include "ITarnPlug.h"

using namespace hb7;

UInt32 CHB7Transporter::EncodeSpeed(UInt32 speed) {
    for (const SpeedCode& row : kSpeedCodes)
        if (row.speed == speed) return row.code;
    return kFallbackSpeedCode;
}

UInt32 CHB7Transporter::DecodeSpeed(UInt32 code) {
    for (const SpeedCode& row : kSpeedCodes)
        if (row.code == code) return row.speed;
    return kFallbackSpeed;
}

UInt8 CHB7Transporter::EncodeLabel(UInt32 type) {
    for (const LabelRange& row : kLabelRanges)
        if (row.dataType == type) return static_cast<UInt8>(type);
    return kUnknownLabel;
}

UInt32 CHB7Transporter::DecodeLabel(UInt8 label) {
    for (const LabelRange& row : kLabelRanges)
        if (label >= row.first && label <= row.last) return row.dataType;
    return VelmorTarn::kDataTypeNone;
}

// Bus time in ticks of 1/3072 of a 125 us cycle.
constexpr UInt32 kTicksPerCycle = 3072;

UInt16 CHB7Transporter::CycleTimeFromCycleOffset(UInt32 offset) {
    return static_cast<UInt16>(((offset / kTicksPerCycle) << 12) | (offset % kTicksPerCycle));
}

UInt32 CHB7Transporter::CycleTimeToCycleOffset(UInt16 cycleTime) {
    return (UInt32{cycleTime} >> 12) * kTicksPerCycle + (cycleTime & 0x0FFFu);
}
