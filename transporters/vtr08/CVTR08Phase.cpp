// CVTR08Transporter: aligning an input's receive delay with the word clock, by who is the clock master.
#include "CLQ5.h"
#include "CVTR08InitTable.h"
#include "CVTR08Transporter.h"
#include "MacErrors.h"
#include "TarnSentinels.h"
#include "TarnStatus.h"
#include "VTR08Tables.h"

using namespace vtr08;

namespace {

// Works out how far an input's sampling must be delayed against the word clock and writes the
// result to the device. AdjustInputPhase chooses one of three calculations by clock case. Each
// sums delays in cycle offsets, folds the result into one sample period and passes it to
// FinishPhase, which stores it in the device and in the init-table image. The factor tables turn
// the DA input's format and bit size into a fraction of the period. These inputs are read from the
// cache whatever the caller's flag, which governs only the final write.
struct BitSizeFactor {
    UInt32 bits;
    UInt32 factor;
};

// The DA input's delay from the word-clock edge, in 1/128 of a period, by input format; format 3 by bit size.
constexpr UInt32 kEWCKIFormatFactor[] = {68, 66, 0};
constexpr BitSizeFactor kEWCKIBitSizeFactor[] = {{16, 32}, {18, 28}, {20, 24}, {24, 16}, {32, 0}};
// The word-clock input's delay, in 1/64 of a period.
constexpr UInt32 kWCKIFormatFactor[] = {36, 35, 2};
constexpr BitSizeFactor kWCKIBitSizeFactor[] = {{16, 18}, {18, 16}, {20, 14}, {24, 10}, {32, 2}};
constexpr UInt8 kBitSizedFormat = 3;

// Only format 3 goes on to the bit size. A format or bit size that has no entry gives factor 0
// with noErr. Format 3 at 24 bits, for example, finds 16 in the EWCKI rows, which is 16/128 of a
// period.
template <std::size_t F, std::size_t B>
OSStatus factorOf(CVTR08Transporter& t, const UInt32 (&byFormat)[F], const BitSizeFactor (&byBits)[B], UInt32* k) {
    UInt8 format = 0;
    if (OSStatus status = t.GetLQ5DAInFormat(&format, true); status != noErr) return status;
    *k = 0;
    if (format < F) *k = byFormat[format];
    if (format != kBitSizedFormat) return noErr;
    UInt32 bits = 0;
    if (OSStatus status = t.GetLQ5DAInBitSize(&bits, true); status != noErr) return status;
    for (const BitSizeFactor& row : byBits)
        if (row.bits == bits) *k = row.factor;
    return noErr;
}

OSStatus delayTableEntry(const UInt32 (&table)[10], CVTR08Transporter::EModel model, UInt32 rate, UInt32* value) {
    // The tables have columns for 44100 and 48000 Hz only, so at 96000 Hz the whole phase
    // adjustment ends with paramErr.
    if ((rate != 44100 && rate != 48000) || model == CVTR08Transporter::kModelUnknown || value == nullptr)
        return paramErr;
    // Models count from 1 with two entries each, 44100 Hz first: model 2 at 48000 Hz reads (2 - 1)
    // * 2 + 1 = entry 3.
    const UInt32 entry = table[(model - 1) * 2 + (rate == 48000 ? 1 : 0)];
    // An absent entry leaves *value untouched and stops the calculation that asked for it.
    if (entry == kAbsentDelay) return unimpErr;
    *value = entry;
    return noErr;
}

// a - b reduced into 0..period-1 (0 for a period of 0, which FinishPhase refuses).
UInt32 reduced(SInt64 a, SInt64 b, UInt32 period) {
    if (period == 0) return 0;
    const SInt64 p = period;
    // The remainder takes the sign of a - b, so p is added before reducing again: -100 with a
    // period of 512 stays -100, becomes 412 and remains 412.
    return static_cast<UInt32>((((a - b) % p) + p) % p);
}

}  // namespace

OSStatus CVTR08Transporter::AdjustInputPhase(UInt32 n, const TransporterPhaseInfo* info) {
    return AdjustInputPhase(n, info, m_cachingModeForSet);
}

OSStatus CVTR08Transporter::AdjustInputPhase(UInt32 n, const TransporterPhaseInfo* info, bool cached) {
    if (OSStatus status = CheckStream(true, n); status != noErr) return status;
    if (n == 0) return noErr;  // the MIDI input has no sample phase
    // Tested after input 0 has been let through, so a null info is accepted there.
    if (info == nullptr) return paramErr;
    switch (info->clockCase) {
    case kPhaseCaseSourceIsMaster: return AdjustInputPhaseMS(n, info, cached);
    case kPhaseCaseDestinationIsMaster: return AdjustInputPhaseSM(n, info, cached);
    case kPhaseCaseNeitherIsMaster: return AdjustInputPhaseSS(n, info, cached);
    default: return paramErr;
    }
}

// Needs a SYT synchronisation channel and returns paramErr without one. *delay is written only
// when every read succeeded.
OSStatus CVTR08Transporter::HostSynchDelay(UInt32 n, UInt32 period, SInt64* delay) {
    UInt32 channel = 0;
    UInt32 rate = 0;
    UInt32 a = 0, b = 0, c = 0;
    OSStatus status = GetSYTSynchChannel(&channel, true);
    if (status == noErr && channel == VelmorTarn::kNoIsochChannel) status = paramErr;
    if (status == noErr) status = GetSFC(true, n, &rate, true);
    if (status == noErr) status = Get_dtHost(m_model, rate, &a);
    if (status == noErr) status = Get_dtEWCKINorm(period, &b);
    if (status == noErr) status = Get_dtCorrect(&c);
    if (status == noErr) *delay = SInt64{a} + b + c + period / 2;
    return status;
}

OSStatus CVTR08Transporter::AdjustInputPhaseMS(UInt32 n, const TransporterPhaseInfo* info, bool cached) {
    SInt64 early = 0;
    if (OSStatus status = HostSynchDelay(n, info->period, &early); status != noErr) return status;
    return FinishPhase(n, info->period, reduced(early, 0, info->period), cached);
}

// The reverse condition of HostSynchDelay: here a SYT synchronisation channel must not be set. The
// play delay takes the place of the host delay.
OSStatus CVTR08Transporter::AdjustInputPhaseSM(UInt32 n, const TransporterPhaseInfo* info, bool cached) {
    UInt32 channel = 0;
    UInt32 rate = 0;
    UInt32 a = 0, w = 0, b = 0, c = 0;
    OSStatus status = GetSYTSynchChannel(&channel, true);
    if (status == noErr && channel != VelmorTarn::kNoIsochChannel) status = paramErr;
    if (status == noErr) status = GetSFC(true, n, &rate, true);
    if (status == noErr) status = Get_dtPlay(m_model, rate, &a);
    if (status == noErr) status = Get_dtWCKINorm(info->period, &w);
    if (status == noErr) status = Get_dtEWCKINorm(info->period, &b);
    if (status == noErr) status = Get_dtCorrect(&c);
    if (status != noErr) return status;
    // Widened to 64 bits before adding, so the sums cannot wrap and early - late may go negative,
    // which reduced() handles.
    const SInt64 early = SInt64{a} + b + c + info->period / 2;
    const SInt64 late = SInt64{w} + info->transferDelay + info->senderSytDelay;
    return FinishPhase(n, info->period, reduced(early, late, info->period), cached);
}

OSStatus CVTR08Transporter::AdjustInputPhaseSS(UInt32 n, const TransporterPhaseInfo* info, bool cached) {
    SInt64 host = 0;
    if (OSStatus status = HostSynchDelay(n, info->period, &host); status != noErr) return status;
    const SInt64 early = SInt64{info->transferDelay2} + host;
    const SInt64 late = SInt64{info->transferDelay} + info->senderSytDelay;
    return FinishPhase(n, info->period, reduced(early, late, info->period), cached);
}

OSStatus CVTR08Transporter::FinishPhase(UInt32 n, UInt32 period, UInt32 delay, bool cached) {
    if (period == 0) return paramErr;
    const auto offset = static_cast<SInt16>(CycleTimeFromCycleOffset(delay));
    OSStatus status = SetLQ5ReceiveDelayOffset(n - 1, offset, cached);
    if (status != noErr) return status;
    // The device set returns without recording when a cached value already matches, so the
    // generation and the image are brought up to date here in either case.
    UpdateParameterGeneration();
    status = m_pInitTable->SetLQ5ReceiveDelayOffset(n - 1, offset);
    if (status == noErr) status = InitTableUpdate();
    return status;
}

OSStatus CVTR08Transporter::Get_dtPlay(EModel model, UInt32 rate, UInt32* value) {
    return delayTableEntry(ka_dtPlay, model, rate, value);
}

OSStatus CVTR08Transporter::Get_dtHost(EModel model, UInt32 rate, UInt32* value) {
    return delayTableEntry(ka_dtHost, model, rate, value);
}

OSStatus CVTR08Transporter::Get_dtCorrect(UInt32* value) {
    if (value == nullptr) return paramErr;
    *value = k_dtCorrect;
    return noErr;
}

// With a period of 512 and format 3 at 16 bits the factor is 32, and 32 * 512 >> 7 = 128. The
// product is formed in 64 bits to avoid overflow.
OSStatus CVTR08Transporter::Get_dtEWCKINorm(UInt32 period, UInt32* value) {
    if (value == nullptr) return paramErr;
    UInt32 k = 0;
    if (OSStatus status = factorOf(*this, kEWCKIFormatFactor, kEWCKIBitSizeFactor, &k); status != noErr) return status;
    *value = static_cast<UInt32>((UInt64{k} * period) >> 7);
    return noErr;
}

OSStatus CVTR08Transporter::Get_dtWCKINorm(UInt32 period, UInt32* value) {
    if (value == nullptr) return paramErr;
    UInt32 k = 0;
    if (OSStatus status = factorOf(*this, kWCKIFormatFactor, kWCKIBitSizeFactor, &k); status != noErr) return status;
    *value = static_cast<UInt32>((UInt64{k} * period) >> 6);
    return noErr;
}
