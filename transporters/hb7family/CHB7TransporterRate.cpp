// CHB7Transporter: the device's sample rate and its SYT synchronisation channel. All streams run from one clock:
// the LQ6 chips carry the PLL, and when they exist the HB7's own streams stay at 48000 Hz. Both changes need the
// streams stopped; what was running is started again whatever the change's outcome.
#include <algorithm>
#include <vector>

#include "CHB7.h"
#include "CHB7TrInitTable.h"
#include "CHB7Transporter.h"
#include "CLQ6.h"
#include "FirstFailure.h"
#include "HB7CachingRules.h"
#include "HB7Status.h"
#include "HB7StreamCounts.h"

using namespace hb7;

namespace {
constexpr UInt32 kSingleRateTop = 48000;
constexpr UInt32 kVCOSingleRate = 1;
constexpr UInt32 kVCODoubleRate = 3;
}  // namespace

OSStatus CHB7Transporter::StopRunningDirections(RunningDirections* stopped) {
    *stopped = {};
    bool transmitting = false, receiving = false;
    if (OSStatus status = IsRunning(false, &transmitting, true); status != noErr) return status;
    if (OSStatus status = IsRunning(true, &receiving, true); status != noErr) return status;
    if (transmitting) {
        if (OSStatus status = Stop(false); status != noErr) return status;
        stopped->transmitter = true;
    }
    if (receiving) {
        if (OSStatus status = Stop(true); status != noErr) return status;
        stopped->receiver = true;
    }
    return noErr;
}

OSStatus CHB7Transporter::RestartDirections(const RunningDirections& stopped) {
    FirstFailure result;
    if (stopped.receiver) result.take(Start(true));
    if (stopped.transmitter) result.take(Start(false));
    return result.status;
}

// Whether the device's chips carry `sfc`: the LQ6 chips carry every rate of the device when there are any.
bool CHB7Transporter::CarriesRate(bool input, UInt32 sfc) {
    std::vector<UInt32> rates;
    const OSStatus status = m_numLQ6 > 0 ? m_lq6[0]->GetSFCList(input, 0, rates) : m_hb7->GetSFCList(input, 0, rates);
    return status == noErr && std::find(rates.begin(), rates.end(), sfc) != rates.end();
}

OSStatus CHB7Transporter::SetSFC(bool input, UInt32 id, UInt32 sfc, bool cached) {
    if (!IsUnderControl()) return kNotUnderControl;
    // A rate no chip carries (a rate register that read 0 decodes as 32000 Hz) is never written: the chips would
    // keep it, and every later claim would read it back and ask for no bandwidth.
    if (!CarriesRate(input, sfc)) return kParamError;
    const UInt32 vco = sfc <= kSingleRateTop ? kVCOSingleRate : kVCODoubleRate;
    bool vcoChange = false;
    for (UInt32 i = 0; i < m_numLQ6 && !vcoChange; ++i) {
        UInt32 current = 0;
        if (OSStatus status = m_lq6[i]->GetPLLVCO(&current, true); status != noErr) return status;
        vcoChange = current != vco;
    }
    if (cached && !vcoChange) {
        UInt32 current = 0;
        if (OSStatus status = GetSFC(input, id, &current, true); status != noErr || current == sfc) return status;
    }
    if (input ? id >= m_numInputStreams : id >= m_numOutputStreams) return kParamError;
    UInt32 syt = kNoIsochChannel;
    if (OSStatus status = GetSYTSynchChannel(&syt, true); status != noErr) return status;
    RunningDirections stopped;
    FirstFailure result;
    if (result.take(StopRunningDirections(&stopped))) {
        // A new PLL range may not follow the old synchronisation: the chips run free until the rate is set.
        const bool sytOff = vcoChange && syt != kNoIsochChannel;
        for (UInt32 i = 0; sytOff && i < m_numLQ6 && result.status == noErr; ++i)
            result.take(m_lq6[i]->SetSYTSynchChannel(kNoIsochChannel));
        if (result.status == noErr) {
            UpdateParameterGeneration();
            result.take(ChangeChipRates(input, id, sfc, vco, cached));
        }
        if (sytOff)
            for (UInt32 i = 0; i < m_numLQ6; ++i) result.take(m_lq6[i]->SetSYTSynchChannel(syt));
    }
    result.take(RestartDirections(stopped));
    return result.status;
}

// The chip writes of a rate change and the init-table records that follow them.
OSStatus CHB7Transporter::ChangeChipRates(bool input, UInt32 id, UInt32 sfc, UInt32 vco, bool cached) {
    const bool highRate = sfc > kSingleRateTop;
    if (OSStatus status = PrepareChipsForRate(input, id, sfc, cached); status != noErr) return status;
    for (UInt32 i = 0; i < m_numLQ6; ++i) {
        for (UInt32 s = 0; s < kInputStreamsPerLQ6; ++s)
            if (OSStatus status = m_lq6[i]->SetSFC(true, s, sfc); status != noErr) return status;
        if (OSStatus status = SetPLLVCO(i, vco, cached); status != noErr) return status;
        if (highRate) {
            if (OSStatus status = m_lq6[i]->HalveFifos(); status != noErr) return status;
        }
    }
    for (UInt32 rx = GetMaxRxMIDI(); rx < m_numHB7InputStreams; ++rx)
        if (OSStatus status = m_hb7->SetSFC(true, rx, sfc); status != noErr) return status;
    for (UInt32 i = 0; i < m_numLQ6; ++i)
        if (OSStatus status = SetChipTransmitterRate(i, sfc); status != noErr) return status;
    // The HB7's transmitter runs at single rate: with LQ6 chips it stays at 48000 Hz.
    const UInt32 hb7Rate = m_numLQ6 > 0 ? kSingleRateTop : sfc;
    if (m_numLQ6 == 0 && highRate) return kParamError;
    UInt32 current = 0;
    if (OSStatus status = m_hb7->GetSFC(false, 0, &current, true); status != noErr) return status;
    if (m_numLQ6 == 0 || current != hb7Rate) {
        if (OSStatus status = m_hb7->SetSFC(false, 0, hb7Rate); status != noErr) return status;
    }

    FirstFailure result;
    result.take(RecordAudioReceive());
    // A failing step of one stream skips the rest of that stream only.
    for (UInt32 t = 0; t < m_numOutputStreams; ++t) {
        const UInt32 rate = t == 0 ? hb7Rate : sfc;
        UInt32 sequences = 0;
        OSStatus status = m_initTable->SetSFC(false, t, rate);
        if (status == noErr) status = GetNumSequences(false, t, 0, &sequences, true);
        if (status == noErr) status = m_initTable->SetNumSequences(false, t, 0, sequences);
        if (status == noErr) status = FitMaxBlocksToRate(t, rate);
        result.take(status);
    }
    result.take(InitTableUpdate());
    return result.status;
}

OSStatus CHB7Transporter::PrepareChipsForRate(bool, UInt32, UInt32, bool) { return noErr; }

OSStatus CHB7Transporter::ChipsRunWholeAt(UInt32 rate, bool* whole) {
    *whole = false;
    const UInt32 vco = rate <= kSingleRateTop ? kVCOSingleRate : kVCODoubleRate;
    for (UInt32 i = 0; i < m_numLQ6; ++i) {
        UInt32 value = 0;
        if (OSStatus status = m_lq6[i]->GetPLLVCO(&value, true); status != noErr || value != vco) return status;
        if (OSStatus status = m_lq6[i]->GetSFC(false, 0, &value, true); status != noErr || value != rate)
            return status;
        for (UInt32 s = 0; s < kInputStreamsPerLQ6; ++s)
            if (OSStatus status = m_lq6[i]->GetSFC(true, s, &value, true); status != noErr || value != rate)
                return status;
    }
    *whole = true;
    return noErr;
}

OSStatus CHB7Transporter::FinishUnfinishedRateChange() {
    if (m_numLQ6 == 0) return noErr;
    // LQ6 chip 0's transmitter is transmit stream 1: the device's audio, whose rate the enabler reads as the
    // device's.
    constexpr UInt32 kFirstLQ6Transmitter = 1;
    UInt32 rate = 0;
    if (OSStatus status = m_lq6[0]->GetSFC(false, 0, &rate, true); status != noErr) return status;
    // A transmitter at a rate no chip carries gives nothing sound to go back to.
    if (!CarriesRate(false, rate)) return noErr;
    bool whole = false;
    if (OSStatus status = ChipsRunWholeAt(rate, &whole); status != noErr) return status;
    if (whole && LayoutFollowsRate(rate)) return noErr;
    return SetSFC(false, kFirstLQ6Transmitter, rate, false);
}

// The chips' transmitters follow as far as they can; what they refuse shows in their next reads.
OSStatus CHB7Transporter::SetChipTransmitterRate(UInt32 chip, UInt32 sfc) {
    m_lq6[chip]->SetSFC(false, 0, sfc);
    return noErr;
}

// --- SYT synchronisation channel: LQ6 chip 0's register stands for all chips; without chips the HB7 keeps it ---

OSStatus CHB7Transporter::GetSYTSynchChannel(UInt32* channel, bool cached) {
    return CachedGet(
        *this, channel, cached,
        [&](UInt32* value, bool c) -> OSStatus {
            if (m_numLQ6 > 0) return m_lq6[0]->GetSYTSynchChannel(value, c);
            return m_hb7 != nullptr ? m_hb7->GetSYTSynchChannel(value, c) : kBadState;
        },
        [&](UInt32 value) { return m_initTable->SetSYTSynchChannel(value); });
}

OSStatus CHB7Transporter::SetSYTSynchChannel(UInt32 channel, bool cached) {
    if (!IsUnderControl()) return kNotUnderControl;
    if (channel == kBroadcastChannel) return kBroadcastChannelRefused;
    const bool synchronised = channel != kNoIsochChannel;
    if (cached) {
        UInt32 current = 0;
        if (OSStatus status = GetSYTSynchChannel(&current, true); status != noErr) return status;
        bool same = current == channel;
        for (UInt32 i = 0; same && i < m_numLQ6; ++i) {
            bool copy = false;
            if (OSStatus status = m_lq6[i]->GetSYTCopy(&copy, true); status != noErr) return status;
            same = copy == synchronised;
        }
        if (same) return noErr;
    }
    RunningDirections stopped;
    FirstFailure result;
    if (result.take(StopRunningDirections(&stopped))) {
        UpdateParameterGeneration();
        BeforeSYTSynchChannelWrite(channel);
        if (m_numLQ6 > 0) {
            for (UInt32 i = 0; i < m_numLQ6 && result.status == noErr; ++i) {
                result.take(m_lq6[i]->SetSYTSynchChannel(channel));
                if (result.status == noErr) result.take(SetSYTCopy(i, synchronised, true));
            }
        } else {
            result.take(m_hb7->SetSYTSynchChannel(channel));
        }
        if (result.status == noErr) result.take(m_initTable->SetSYTSynchChannel(channel));
        if (result.status == noErr) result.take(InitTableUpdate());
    }
    result.take(RestartDirections(stopped));
    return result.status;
}
