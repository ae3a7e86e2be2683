// The transporter interface's own code: bandwidth arithmetic, the IEC 61883-6 FDF and SYT-interval helpers that
// the plug-ins share, and the two operations every transporter gets for free, the output bandwidth and the
// output sequence count, computed from the transporter's own virtual operations.
#include <vector>

#include "CMetaTransporter.h"
#include "IsochAllocationUnits.h"

namespace {

// IEC 61883-6 nominal sampling frequency codes of the FDF byte.
struct SampleFrequencyCode {
    UInt32 rate;
    UInt8 code;
};

constexpr SampleFrequencyCode kSampleFrequencyCodes[] = {
    {32000, 0}, {44100, 1}, {48000, 2}, {88200, 3}, {96000, 4}, {176400, 5}, {192000, 6},
};

// What an unknown rate encodes as, and what the reserved code 7 decodes as.
constexpr UInt8 kDefaultFrequencyCode = 2;
constexpr UInt32 kDefaultRate = 48000;

constexpr UInt8 kFrequencyCodeMask = 0x07;
constexpr unsigned kEventTypeShift = 4;
constexpr UInt8 kEventTypeMask = 0x03;

// Quadlets of an isochronous packet besides its data blocks: packet header, header CRC, two CIP header quadlets
// and data CRC.
constexpr UInt32 kPacketOverheadQuadlets = 5;

// One SYT interval of 8 events covers rates up to 64 kHz; faster rates put more events between time stamps.
constexpr UInt32 kBaseSYTInterval = 8;
constexpr UInt32 kBaseSYTIntervalTopRate = 64000;

}  // namespace

UInt32 CMetaTransporter::SpeedToDataRate(UInt32 speed) { return ieee1394::QuadletUnits(speed); }

UInt32 CMetaTransporter::CalculateBandwidth(UInt32 speed, UInt32 overhead, UInt32 sequences, UInt32 blocks) {
    if (sequences == 0) return 0;
    return overhead + (sequences * blocks + kPacketOverheadQuadlets) * SpeedToDataRate(speed);
}

UInt8 CMetaTransporter::EncodeFDF(UInt32 rate, UInt32 eventType) {
    UInt8 fdf = kDefaultFrequencyCode;
    for (const SampleFrequencyCode& entry : kSampleFrequencyCodes) {
        if (entry.rate == rate) {
            fdf = entry.code;
            break;
        }
    }
    if (eventType == 1 || eventType == 2) fdf |= static_cast<UInt8>(eventType << kEventTypeShift);
    return fdf;
}

UInt32 CMetaTransporter::DecodeSFC(UInt8 fdf) {
    const UInt8 code = fdf & kFrequencyCodeMask;
    for (const SampleFrequencyCode& entry : kSampleFrequencyCodes) {
        if (entry.code == code) return entry.rate;
    }
    return kDefaultRate;
}

bool CMetaTransporter::IsNominalSampleRate(UInt32 rate) {
    for (const SampleFrequencyCode& entry : kSampleFrequencyCodes) {
        if (entry.rate == rate) return true;
    }
    return false;
}

UInt32 CMetaTransporter::DecodeEventType(UInt8 fdf) {
    const UInt32 type = (fdf >> kEventTypeShift) & kEventTypeMask;
    return (type == 1 || type == 2) ? type : 0;
}

UInt32 CMetaTransporter::SFCToSYTInterval(UInt32 rate) {
    UInt32 interval = kBaseSYTInterval;
    // 64 bits so that the limit cannot wrap before it passes the largest rate.
    for (UInt64 limit = kBaseSYTIntervalTopRate; rate > limit; limit *= 2) interval *= 2;
    return interval;
}

OSStatus CMetaTransporter::GetOutputNumSequences(UInt32 stream, UInt32* count) {
    std::vector<UInt32> types;
    OSStatus status = GetSequenceTypeList(false, stream, types);
    if (status != noErr) return status;
    UInt32 total = 0;
    for (UInt32 type : types) {
        UInt32 sequences = 0;
        status = GetNumSequences(false, stream, type, &sequences);
        if (status != noErr) return status;
        total += sequences;
    }
    if (count != nullptr) *count = total;
    return noErr;
}

OSStatus CMetaTransporter::GetOutputBandwidth(UInt32 stream, UInt32* units) {
    UInt32 speed = 0;
    UInt32 overhead = 0;
    UInt32 sequences = 0;
    UInt32 blocks = 0;
    OSStatus status = GetOutputSpeed(stream, &speed);
    if (status == noErr) status = GetOutputOverhead(stream, &overhead);
    if (status == noErr) status = GetOutputNumSequences(stream, &sequences);
    if (status == noErr) status = GetOutputMaxDataBlocks(stream, &blocks);
    if (status != noErr) return status;
    if (units != nullptr) *units = CalculateBandwidth(speed, overhead, sequences, blocks);
    return noErr;
}
