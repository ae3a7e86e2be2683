// The stream answers and the stream reconfiguration of a rate change of the HB7 models with one LQ6 chip and the
// fixed layout: transmit 0 the HB7 (one MIDI sequence of several ports), transmit 1 the LQ6 (audio); receive
// 0..hb7RxStreams-1 the HB7 (one MIDI line each), then one LQ6 receive stream per audio channel (in-chip stream
// s = id - hb7RxStreams). What differs between the models is the table below; a model's overrides hand it to
// these functions, which reach the family's operations by their qualified names and the model's own through the
// transporter's virtual calls.
#pragma once

#include <new>
#include <span>
#include <vector>

#include "CHB7CustomTransporter.h"
#include "HB7ModelRates.h"
#include "HB7Status.h"
#include "MacTypes.h"

namespace hb7model {

constexpr UInt32 kAudio = 0;
constexpr UInt32 kMIDI = 1;

// The streams one rate class carries.
struct RateStreams {
    UInt32 txAudio;    // audio channels of transmit stream 1
    UInt32 rxStreams;  // LQ6 receive streams that carry a channel (s below this)
};

struct StreamLayout {
    UInt32 txStreams;
    UInt32 hb7RxStreams;
    UInt32 rxStreams;  // all receive streams, the HB7's included
    UInt32 midiPorts;  // subsequences of transmit stream 0's MIDI sequence
    std::span<const UInt32> rates;
    UInt32 singleRateLimit;  // above it the device runs at double rate
    const RateStreams& singleRate;
    const RateStreams& doubleRate;
    // In-chip receive streams that the preparation of a rate change clears, by the current rate class.
    UInt32 preparedRxStreamsSingle;
    UInt32 preparedRxStreamsDouble;
    // In-chip receive streams from which the reconfiguration after a rate change sets the count itself.
    UInt32 firstReconfiguredRxStream;
    // A MIDI line that cannot be set ends the preparation, and the channel maps keep the old rate's counts.
    bool midiFailureEndsPreparation;
};

constexpr bool IsDoubleRate(const StreamLayout& layout, UInt32 rate) { return rate > layout.singleRateLimit; }
constexpr const RateStreams& StreamsAt(const StreamLayout& layout, bool doubleRate) {
    return doubleRate ? layout.doubleRate : layout.singleRate;
}
constexpr const RateStreams& StreamsAt(const StreamLayout& layout, UInt32 rate) {
    return StreamsAt(layout, IsDoubleRate(layout, rate));
}
constexpr UInt32 LQ6Stream(const StreamLayout& layout, UInt32 id) { return id - layout.hb7RxStreams; }
constexpr bool IsLQ6Receive(const StreamLayout& layout, bool input, UInt32 id) {
    return input && id >= layout.hb7RxStreams;
}

namespace detail {

// The model's answer for one stream and type at `rate`; false for the types the family answers.
constexpr bool MaxSequencesAt(const StreamLayout& layout, bool input, UInt32 id, UInt32 seqType, UInt32 rate,
                              UInt32* max) {
    if (seqType == kMIDI) {
        *max = input ? (id < layout.hb7RxStreams ? 1 : 0) : (id == 0 ? 1 : 0);
        return true;
    }
    if (seqType != kAudio) return false;
    if (input)
        *max = IsLQ6Receive(layout, input, id) && LQ6Stream(layout, id) < StreamsAt(layout, rate).rxStreams ? 1 : 0;
    else *max = id == 0 ? 0 : StreamsAt(layout, rate).txAudio;
    return true;
}

// Only audio streams need their rate for the answer.
constexpr bool NeedsRate(const StreamLayout& layout, bool input, UInt32 id, UInt32 seqType) {
    return seqType == kAudio && (input ? id >= layout.hb7RxStreams : id != 0);
}

constexpr bool IsTransmitMIDIPorts(bool input, UInt32 id, UInt32 seqType, UInt32 seq) {
    return !input && id == 0 && seqType == kMIDI && seq == 0;
}

inline bool CachingForSet(const CHB7CustomTransporter& t) {
    bool mode = true;
    t.GetCachingMode(false, &mode);
    return mode;
}

// The family keeps one sequence on every receive stream and refuses a count of 0 (-50): such a stream counts as
// cleared, or no rate change could ever pass its preparation.
inline OSStatus ClearReceiveSequences(CHB7CustomTransporter& t, UInt32 id, UInt32 seqType) {
    const OSStatus status = t.CHB7CustomTransporter::SetNumSequences(true, id, seqType, 0, CachingForSet(t));
    return status == hb7::kParamError ? OSStatus{noErr} : status;
}

inline bool HasType(CHB7CustomTransporter& t, UInt32 id, UInt32 seqType) {
    std::vector<UInt32> types;
    if (t.GetSequenceTypeList(true, id, types) != noErr) return false;
    for (UInt32 type : types) {
        if (type == seqType) return true;
    }
    return false;
}

}  // namespace detail

// --- Sequence queries ---

inline OSStatus GetMaxSequences(CHB7CustomTransporter& t, const StreamLayout& layout, bool input, UInt32 id,
                                UInt32 seqType, UInt32* max) {
    *max = 0;
    if (OSStatus status = t.CHB7CustomTransporter::GetMaxSequences(input, id, seqType, max); status != noErr)
        return status;
    UInt32 rate = 0;
    if (detail::NeedsRate(layout, input, id, seqType)) {
        if (OSStatus status = t.GetSFC(input, id, &rate); status != noErr) return status;
    }
    detail::MaxSequencesAt(layout, input, id, seqType, rate, max);
    return noErr;
}

inline OSStatus GetMaxSequencesAt(CHB7CustomTransporter& t, const StreamLayout& layout, bool input, UInt32 id,
                                  UInt32 seqType, UInt32 sfc, UInt32* max) {
    *max = 0;
    if (OSStatus status = t.CHB7CustomTransporter::GetMaxSequences(input, id, seqType, sfc, max); status != noErr)
        return status;
    detail::MaxSequencesAt(layout, input, id, seqType, sfc, max);
    return noErr;
}

// Receive audio on the LQ6 answers from the rate class without device access.
inline OSStatus GetNumSequences(CHB7CustomTransporter& t, const StreamLayout& layout, bool doubleRate, bool input,
                                UInt32 id, UInt32 seqType, UInt32* count, bool cached) {
    if (seqType == kAudio && IsLQ6Receive(layout, input, id)) {
        *count = LQ6Stream(layout, id) < StreamsAt(layout, doubleRate).rxStreams ? 1 : 0;
        return noErr;
    }
    return t.CHB7CustomTransporter::GetNumSequences(input, id, seqType, count, cached);
}

// A receive audio stream the rate does not carry, or a count of 0 on one, is left as it is.
inline OSStatus SetNumSequences(CHB7CustomTransporter& t, const StreamLayout& layout, bool input, UInt32 id,
                                UInt32 seqType, UInt32 count, bool cached) {
    UInt32 max = 0;
    if (OSStatus status = t.GetMaxSequences(input, id, seqType, &max); status != noErr) return status;
    if (count > max) return hb7::kParamError;
    if (seqType == kAudio && IsLQ6Receive(layout, input, id)) {
        UInt32 rate = 0;
        if (t.GetSFC(true, id, &rate, true) == noErr &&
            (LQ6Stream(layout, id) >= StreamsAt(layout, rate).rxStreams || count == 0))
            return noErr;
    }
    return t.CHB7CustomTransporter::SetNumSequences(input, id, seqType, count, cached);
}

inline OSStatus GetMaxSubsequences(CHB7CustomTransporter& t, const StreamLayout& layout, bool input, UInt32 id,
                                   UInt32 seqType, UInt32 seq, UInt32* max) {
    *max = 0;
    UInt32 maxSeq = 0;
    if (OSStatus status = t.GetMaxSequences(input, id, seqType, &maxSeq); status != noErr) return status;
    if (maxSeq == 0) return noErr;
    if (OSStatus status = t.CHB7CustomTransporter::GetMaxSubsequences(input, id, seqType, seq, max); status != noErr)
        return status;
    if (seqType == kAudio) *max = input ? (id >= layout.hb7RxStreams ? 1 : 0) : (id != 0 ? 1 : 0);
    else if (seqType == kMIDI) *max = input ? (id < layout.hb7RxStreams ? 1 : 0) : (id == 0 ? layout.midiPorts : 0);
    return noErr;
}

// Transmit stream 0's MIDI ports are fixed: read without device access, written only with their own count.
inline OSStatus GetNumSubsequences(CHB7CustomTransporter& t, const StreamLayout& layout, bool input, UInt32 id,
                                   UInt32 seqType, UInt32 seq, UInt32* count, bool cached) {
    if (detail::IsTransmitMIDIPorts(input, id, seqType, seq)) {
        *count = layout.midiPorts;
        return noErr;
    }
    return t.CHB7CustomTransporter::GetNumSubsequences(input, id, seqType, seq, count, cached);
}

inline OSStatus SetNumSubsequences(CHB7CustomTransporter& t, const StreamLayout& layout, bool input, UInt32 id,
                                   UInt32 seqType, UInt32 seq, UInt32 count, bool cached) {
    if (detail::IsTransmitMIDIPorts(input, id, seqType, seq))
        return count == layout.midiPorts ? OSStatus{noErr} : hb7::kNotSupported;
    return t.CHB7CustomTransporter::SetNumSubsequences(input, id, seqType, seq, count, cached);
}

// The family's list narrowed to the model's rates; the family's status, or -108 when memory runs out.
inline OSStatus GetSFCList(CHB7CustomTransporter& t, const StreamLayout& layout, bool input, UInt32 id,
                           std::vector<UInt32>& rates) {
    std::vector<UInt32> family;
    const OSStatus status = t.CHB7CustomTransporter::GetSFCList(input, id, family);
    if (OSStatus appended = AppendModelRates(family, layout.rates, rates); appended != noErr) return appended;
    return status;
}

// --- The stream reconfiguration of a rate change of transmit stream 1 ---

// Before the rate is written: every receive stream's MIDI line back to its one sequence on the HB7 (none on the
// LQ6), and the audio sequences cleared. `afterPass` then sets the channel maps for `sfc`; a model whose failed
// MIDI line ends the pass skips it. Returns the status of the last device operation.
template <class AfterPass>
OSStatus PrepareRateChange(CHB7CustomTransporter& t, const StreamLayout& layout, AfterPass&& afterPass) {
    const bool caching = detail::CachingForSet(t);
    OSStatus last = noErr;
    for (UInt32 id = 0; id < layout.rxStreams; ++id) {
        std::vector<UInt32> types;
        if (t.GetSequenceTypeList(true, id, types) != noErr) continue;
        for (UInt32 type : types) {
            if (type == kMIDI) {
                last = id < layout.hb7RxStreams ? t.CHB7CustomTransporter::SetNumSequences(true, id, kMIDI, 1, caching)
                                                : detail::ClearReceiveSequences(t, id, kMIDI);
                if (last != noErr && layout.midiFailureEndsPreparation) return last;
            } else if (type == kAudio) {
                if (id < layout.hb7RxStreams) {
                    last = detail::ClearReceiveSequences(t, id, kAudio);
                    continue;
                }
                UInt32 current = 0;
                if (t.GetSFC(true, id, &current, true) != noErr) continue;
                const UInt32 bound = IsDoubleRate(layout, current) ? layout.preparedRxStreamsDouble
                                                                   : layout.preparedRxStreamsSingle;
                if (LQ6Stream(layout, id) < bound) last = detail::ClearReceiveSequences(t, id, kAudio);
            }
        }
    }
    afterPass();
    return last;
}

// After the rate is written: the upper LQ6 receive streams get one sequence when the new rate carries them and
// none otherwise; transmit stream 0 keeps its MIDI ports and no audio, transmit 1 at most the new maximum. The
// caller then applies its output selection. Returns the status of the last device operation.
inline OSStatus ReconfigureAfterRateChange(CHB7CustomTransporter& t, const StreamLayout& layout, UInt32 sfc) {
    const bool caching = detail::CachingForSet(t);
    bool cachingForGet = true;
    t.GetCachingMode(true, &cachingForGet);
    OSStatus last = noErr;
    const UInt32 limit = StreamsAt(layout, sfc).rxStreams;
    for (UInt32 id = layout.hb7RxStreams; id < layout.rxStreams; ++id) {
        UInt32 current = 0;
        if (!detail::HasType(t, id, kAudio) || t.GetSFC(true, id, &current, true) != noErr ||
            LQ6Stream(layout, id) < layout.firstReconfiguredRxStream)
            continue;
        if (LQ6Stream(layout, id) < limit) {
            last = t.CHB7CustomTransporter::SetNumSequences(true, id, kAudio, 1, caching);
            if (last == noErr) last = t.CHB7CustomTransporter::SetNumSubsequences(true, id, kAudio, 0, 1, caching);
        } else {
            last = detail::ClearReceiveSequences(t, id, kAudio);
        }
    }
    // The type lists are those of the receive streams of the same ids.
    for (UInt32 i = 0; i < layout.txStreams; ++i) {
        std::vector<UInt32> types;
        if (t.GetSequenceTypeList(true, i, types) != noErr) continue;
        for (UInt32 type : types) {
            if (type == kMIDI && i == 0) {
                last = t.CHB7CustomTransporter::SetNumSequences(false, 0, kMIDI, 1, caching);
                last = t.CHB7CustomTransporter::SetNumSubsequences(false, 0, kMIDI, 0, layout.midiPorts, caching);
            } else if (type == kMIDI) {
                last = t.SetNumSequences(false, i, kMIDI, 0, caching);
            } else if (type == kAudio && i == 0) {
                last = t.SetNumSequences(false, 0, kAudio, 0, caching);
            } else if (type == kAudio) {
                UInt32 current = 0;
                UInt32 max = 0;
                if (t.CHB7CustomTransporter::GetNumSequences(false, i, kAudio, &current, cachingForGet) != noErr ||
                    t.GetMaxSequences(false, i, kAudio, &max) != noErr)
                    continue;
                if (max < current) last = t.SetNumSequences(false, i, kAudio, max, caching);
            }
        }
    }
    return last;
}

// The body of a model's SetSFC, run with the streams stopped: the receive side is the family's; on transmit
// stream 1 a new rate is prepared, written and followed by the reconfiguration, and becomes the current one.
template <class Model>
OSStatus ChangeRate(Model& model, const StreamLayout& layout, bool input, UInt32 id, UInt32 sfc, bool cached,
                    UInt32& currentSFC, bool& doubleRate) {
    if (input) return model.CHB7CustomTransporter::SetSFC(true, id, sfc, cached);
    if (id >= layout.txStreams) return hb7::kParamError;
    const bool reconfigure = id != 0 && sfc != currentSFC;
    if (reconfigure) {
        if (OSStatus status = model.SetNumPlugsPre(sfc); status != noErr) return status;
    }
    if (OSStatus status = model.CHB7CustomTransporter::SetSFC(false, id, sfc, cached); status != noErr || !reconfigure)
        return status;
    const OSStatus status = model.SetNumPlugsPost(sfc);
    currentSFC = sfc;
    doubleRate = IsDoubleRate(layout, sfc);
    return status;
}

}  // namespace hb7model
