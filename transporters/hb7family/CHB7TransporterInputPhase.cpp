// CHB7Transporter: receive phase adjustment. Only the LQ6 chips can delay a received stream (each receive FIFO has
// a delay offset); the delay is computed from the phase record, the board's fixed latencies and the chip's
// normalised word-clock terms, modulo the word-clock period.
#include "CHB7Transporter.h"
#include "CHB7TrInitTable.h"
#include "CLQ6.h"
#include "HB7PhaseLatencies.h"
#include "HB7Status.h"

using namespace hb7;

namespace {

// Matched against clockCase in the phase record; a value outside these three makes
// AdjustInputPhase return kParamError. kModeMS and kModeSS need a SYT synch channel to be set,
// kModeSM needs none, and PrepareInputPhase enforces this.
enum PhaseMode : UInt32 { kModeMS = 1, kModeSM = 2, kModeSS = 3 };

// (b - a) mod period with a result in 0..period-1 also when a > b. period is not 0.
UInt32 PhaseModulo(UInt32 b, UInt32 a, UInt32 period) {
    if (b >= a) return (b - a) % period;
    // Here a > b, so b - a would wrap in unsigned arithmetic. The smallest multiple of period that
    // covers a - b is added first: with b = 100, a = 1000 and period = 512 the gap of 900 rounds
    // up to 2 periods, giving 100 + 1024 - 1000 = 124.
    return b + ((a - b + period - 1) / period) * period - a;
}

// Matches the rate exactly, with no nearest-rate fallback. A null result becomes kParamError in
// Get_dtPlay and Get_dtHost, so a rate without a row stops the adjustment before a chip is
// written.
const PhaseLatencyRow* FindLatencies(UInt32 rate) {
    for (const PhaseLatencyRow& row : kPhaseLatencies) {
        if (row.rate == rate) return &row;
    }
    return nullptr;
}

}  // namespace

OSStatus CHB7Transporter::Get_dtPlay(UInt32 rate, UInt32* ticks) {
    const PhaseLatencyRow* row = FindLatencies(rate);
    if (row == nullptr) return kParamError;
    *ticks = row->dtPlay;
    return noErr;
}

OSStatus CHB7Transporter::Get_dtHost(UInt32 rate, UInt32* ticks) {
    const PhaseLatencyRow* row = FindLatencies(rate);
    if (row == nullptr) return kParamError;
    *ticks = row->dtHost;
    return noErr;
}

OSStatus CHB7Transporter::Get_dtCorrect(UInt32* ticks) {
    *ticks = m_numLQ6 > 0 ? 0 : kDtCorrectWithoutLQ6;
    return noErr;
}

OSStatus CHB7Transporter::Get_dtEWCKINorm(UInt32 chip, UInt32 period, UInt32* ticks) {
    CLQ6* lq6 = GetLQ6(chip);
    if (lq6 == nullptr) return kParamError;
    SInt8 normalize = 0;
    if (OSStatus status = lq6->GetEWCKINormalize(&normalize, true); status != noErr) return status;
    UInt32 rate = 0;
    // This rate is read from the chip itself and only picks the scaling below; it is separate from
    // the received stream's rate that PrepareInputPhase returns.
    if (OSStatus status = lq6->GetSFC(false, 0, &rate, true); status != noErr) return status;
    // Going through UInt8 keeps the bit pattern, so -1 becomes 255 and not a huge unsigned value.
    // Up to 48000 the term is n/256 of the period, above it the low seven bits count as 1/128
    // steps: n = 192 with period 512 gives 384 ticks, or 64 * 512 / 128 = 256.
    const UInt32 n = static_cast<UInt8>(normalize);
    *ticks = rate > 48000 ? ((n & 0x7F) * period) >> 7 : (n * period) >> 8;
    return noErr;
}

OSStatus CHB7Transporter::Get_dtWCKINorm(UInt32 chip, UInt32 period, UInt32* ticks) {
    CLQ6* lq6 = GetLQ6(chip);
    if (lq6 == nullptr) return kParamError;
    UInt32 phase = 0;
    if (OSStatus status = lq6->GetWCKIPhase(&phase, true); status != noErr) return status;
    // The bit clock setting decides the unit of phase: 1/128 of the period when it is an output,
    // otherwise 1/64 with only the low six bits used. Phase 96 with period 512 gives 384 ticks in
    // the first case and 32 * 512 / 64 = 256 in the second.
    bool outputBitClock = false;
    if (OSStatus status = lq6->GetBitClock(false, &outputBitClock, true); status != noErr) return status;
    *ticks = outputBitClock ? (phase * period) >> 7 : ((phase & 0x3F) * period) >> 6;
    return noErr;
}

OSStatus CHB7Transporter::AdjustInputPhase(UInt32 id, const TransporterPhaseInfo* info, bool cached) {
    if (!IsUnderControl()) return kNotUnderControl;
    if (id >= m_numInputStreams || info == nullptr) return kParamError;
    // The HB7's own streams have no delay offset to set. With LQ6 chips present the call succeeds
    // without doing anything for them; without such chips it reports kNotSupported.
    if (id < m_numHB7InputStreams) return m_numLQ6 == 0 ? kNotSupported : OSStatus{noErr};
    switch (info->clockCase) {
        case kModeMS: return AdjustInputPhaseMS(id, info, cached);
        case kModeSM: return AdjustInputPhaseSM(id, info, cached);
        case kModeSS: return AdjustInputPhaseSS(id, info, cached);
        default: return kParamError;
    }
}

OSStatus CHB7Transporter::PrepareInputPhase(UInt32 id, bool needsSyncChannel, UInt32* rate, UInt32* chip) {
    UInt32 channel = kNoIsochChannel;
    if (OSStatus status = GetSYTSynchChannel(&channel, true); status != noErr) return status;
    // Both sides are bools, so this rejects a missing synch channel in the MS and SS modes as well
    // as a set one in SM.
    if ((channel != kNoIsochChannel) != needsSyncChannel) return kParamError;
    if (OSStatus status = GetSFC(true, id, rate, true); status != noErr) return status;
    // Only the chip index is wanted here for the normalise terms; ApplyInputPhaseDelay repeats the
    // lookup to get the position within the chip too.
    RxIsochIDToLQ6Index(id, chip, nullptr);
    return noErr;
}

// Each term is read in the mode's order; the first failure ends the call.
#define HB7_PHASE_TERM(call)                                      \
    if (OSStatus status = (call); status != noErr) return status;

// dtHost + dtEWCKINorm + dtCorrect, read in that order: the receiver's side of the MS and SS delays.
OSStatus CHB7Transporter::HostSideLatency(UInt32 rate, UInt32 chip, UInt32 period, UInt32* ticks) {
    UInt32 host = 0, ewcki = 0, correct = 0;
    // The macro returns from this function on failure, so ticks is written only when all three
    // terms were read.
    HB7_PHASE_TERM(Get_dtHost(rate, &host))
    HB7_PHASE_TERM(Get_dtEWCKINorm(chip, period, &ewcki))
    HB7_PHASE_TERM(Get_dtCorrect(&correct))
    *ticks = host + ewcki + correct;
    return noErr;
}

// Of the record only the period is used, as nothing is subtracted in this mode. A latency of 700
// with period 512 gives (700 + 256) % 512 = 444.
OSStatus CHB7Transporter::AdjustInputPhaseMS(UInt32 id, const TransporterPhaseInfo* info, bool cached) {
    // A period of 0 would divide by zero: the enabler never asks for it, so refuse it as a bad record.
    if (info == nullptr || info->period == 0) return kParamError;
    const UInt32 period = info->period;
    UInt32 rate = 0, chip = 0, latency = 0;
    HB7_PHASE_TERM(PrepareInputPhase(id, true, &rate, &chip))
    HB7_PHASE_TERM(HostSideLatency(rate, chip, period, &latency))
    return ApplyInputPhaseDelay(id, (latency + period / 2) % period, cached);
}

OSStatus CHB7Transporter::AdjustInputPhaseSM(UInt32 id, const TransporterPhaseInfo* info, bool cached) {
    if (info == nullptr || info->period == 0) return kParamError;
    const UInt32 period = info->period;
    UInt32 rate = 0, chip = 0, play = 0, wcki = 0, ewcki = 0, correct = 0;
    HB7_PHASE_TERM(PrepareInputPhase(id, false, &rate, &chip))
    HB7_PHASE_TERM(Get_dtPlay(rate, &play))
    HB7_PHASE_TERM(Get_dtWCKINorm(chip, period, &wcki))
    HB7_PHASE_TERM(Get_dtEWCKINorm(chip, period, &ewcki))
    HB7_PHASE_TERM(Get_dtCorrect(&correct))
    const UInt32 a = info->transferDelay + wcki + info->senderSytDelay;
    // The half period shifts the target to the middle of the word clock. With b = 656, a = 900 and
    // period 512, PhaseModulo returns 656 + 512 - 900 = 268.
    const UInt32 b = play + ewcki + correct + period / 2;
    return ApplyInputPhaseDelay(id, PhaseModulo(b, a, period), cached);
}

OSStatus CHB7Transporter::AdjustInputPhaseSS(UInt32 id, const TransporterPhaseInfo* info, bool cached) {
    if (info == nullptr || info->period == 0) return kParamError;
    const UInt32 period = info->period;
    UInt32 rate = 0, chip = 0, latency = 0;
    HB7_PHASE_TERM(PrepareInputPhase(id, true, &rate, &chip))
    HB7_PHASE_TERM(HostSideLatency(rate, chip, period, &latency))
    const UInt32 a = info->transferDelay + info->senderSytDelay;
    // The two transfer delays stand on opposite sides, so raising both by the same amount leaves
    // the delay unchanged.
    const UInt32 b = info->transferDelay2 + latency + period / 2;
    return ApplyInputPhaseDelay(id, PhaseModulo(b, a, period), cached);
}

#undef HB7_PHASE_TERM

OSStatus CHB7Transporter::ApplyInputPhaseDelay(UInt32 id, UInt32 delay, bool cached) {
    const SInt16 encoded = static_cast<SInt16>(CycleTimeFromCycleOffset(delay));
    UInt32 chip = 0, sub = 0;
    RxIsochIDToLQ6Index(id, &chip, &sub);
    CLQ6* lq6 = GetLQ6(chip);
    if (lq6 == nullptr) return kParamError;
    UInt32 fifo = 0;
    if (OSStatus status = lq6->GetRxAudioOutFifoNumber(sub, &fifo); status != noErr) return status;
    // The chip is written first. If it refuses, neither the parameter generation nor the init
    // table is touched, so the table does not record an offset the chip did not take.
    if (OSStatus status = SetReceiveDelayOffset(chip, fifo, encoded, cached); status != noErr) return status;
    OSStatus result = UpdateParameterGeneration();
    // The chip already holds the new offset, so the table is written and updated even if the
    // generation update failed. The first error of the three steps is the one returned.
    const OSStatus recorded = m_initTable->SetReceiveDelayOffset(chip, fifo, encoded);
    if (result == noErr) result = recorded;
    const OSStatus updated = InitTableUpdate();
    return result == noErr ? updated : result;
}
