// CRJ6Transporter: the RJ6's answers to the stream queries, the stream reconfiguration of a rate change and the
// channel maps that follow the rate.
#include <iostream>

#include "CRJ6Transporter.h"
#include "HB7Status.h"
#include "RJ6Tables.h"

using namespace hb7;
using rj6::kAudio;
using rj6::kMIDI;

UInt32 CRJ6Transporter::LQ6Stream(UInt32 id) { return id - rj6::kHB7RxStreams; }

namespace {

// The RJ6's answer for one stream and type at `rate`; false for the types the family answers.
bool MaxSequencesAt(bool input, UInt32 id, UInt32 seqType, UInt32 rate, UInt32* max) {
    const rj6::RateLimits& limits = rj6::LimitsFor(rate);
    if (seqType == kMIDI) {
        *max = input ? (id < rj6::kHB7RxStreams ? 1 : 0) : (id == 0 ? 1 : 0);
        return true;
    }
    if (seqType != kAudio) return false;
    if (input) *max = id >= rj6::kHB7RxStreams && id - rj6::kHB7RxStreams < limits.rxStreams ? 1 : 0;
    else *max = id == 0 ? 0 : limits.txAudio;
    return true;
}

// Only audio streams need their rate for the answer.
bool NeedsRate(bool input, UInt32 id, UInt32 seqType) {
    return seqType == kAudio && (input ? id >= rj6::kHB7RxStreams : id != 0);
}

bool IsTransmitMIDIPorts(bool input, UInt32 id, UInt32 seqType, UInt32 seq) {
    return !input && id == 0 && seqType == kMIDI && seq == 0;
}

}  // namespace

OSStatus CRJ6Transporter::GetMaxSequences(bool input, UInt32 id, UInt32 seqType, UInt32* max) {
    *max = 0;
    if (OSStatus status = CHB7CustomTransporter::GetMaxSequences(input, id, seqType, max); status != noErr)
        return status;
    UInt32 rate = 0;
    if (NeedsRate(input, id, seqType)) {
        if (OSStatus status = GetSFC(input, id, &rate); status != noErr) return status;
    }
    MaxSequencesAt(input, id, seqType, rate, max);
    return noErr;
}

OSStatus CRJ6Transporter::GetMaxSequences(bool input, UInt32 id, UInt32 seqType, UInt32 sfc, UInt32* max) {
    *max = 0;
    if (OSStatus status = CHB7CustomTransporter::GetMaxSequences(input, id, seqType, sfc, max); status != noErr)
        return status;
    MaxSequencesAt(input, id, seqType, sfc, max);
    return noErr;
}

OSStatus CRJ6Transporter::GetNumSequences(bool input, UInt32 id, UInt32 seqType, UInt32* count, bool cached) {
    if (input && seqType == kAudio && id >= rj6::kHB7RxStreams) {
        *count = LQ6Stream(id) < rj6::LimitsFor(m_bDoubleRate).rxStreams ? 1 : 0;
        return noErr;
    }
    return CHB7CustomTransporter::GetNumSequences(input, id, seqType, count, cached);
}

OSStatus CRJ6Transporter::SetNumSequences(bool input, UInt32 id, UInt32 seqType, UInt32 count, bool cached) {
    UInt32 max = 0;
    if (OSStatus status = GetMaxSequences(input, id, seqType, &max); status != noErr) return status;
    if (count > max) return kParamError;
    if (input && seqType == kAudio && id >= rj6::kHB7RxStreams) {
        UInt32 rate = 0;
        if (GetSFC(true, id, &rate, true) == noErr &&
            (LQ6Stream(id) >= rj6::LimitsFor(rate).rxStreams || count == 0))
            return noErr;
    }
    return CHB7CustomTransporter::SetNumSequences(input, id, seqType, count, cached);
}

OSStatus CRJ6Transporter::GetMaxSubsequences(bool input, UInt32 id, UInt32 seqType, UInt32 seq, UInt32* max) {
    *max = 0;
    UInt32 maxSeq = 0;
    if (OSStatus status = GetMaxSequences(input, id, seqType, &maxSeq); status != noErr) return status;
    if (maxSeq == 0) return noErr;
    if (OSStatus status = CHB7CustomTransporter::GetMaxSubsequences(input, id, seqType, seq, max); status != noErr)
        return status;
    if (seqType == kAudio) *max = input ? (id >= rj6::kHB7RxStreams ? 1 : 0) : (id != 0 ? 1 : 0);
    else if (seqType == kMIDI) *max = input ? (id < rj6::kHB7RxStreams ? 1 : 0) : (id == 0 ? rj6::kMIDIPorts : 0);
    return noErr;
}

OSStatus CRJ6Transporter::GetNumSubsequences(bool input, UInt32 id, UInt32 seqType, UInt32 seq, UInt32* count,
                                             bool cached) {
    if (IsTransmitMIDIPorts(input, id, seqType, seq)) {
        *count = rj6::kMIDIPorts;
        return noErr;
    }
    return CHB7CustomTransporter::GetNumSubsequences(input, id, seqType, seq, count, cached);
}

OSStatus CRJ6Transporter::SetNumSubsequences(bool input, UInt32 id, UInt32 seqType, UInt32 seq, UInt32 count,
                                             bool cached) {
    if (IsTransmitMIDIPorts(input, id, seqType, seq)) return count == rj6::kMIDIPorts ? noErr : kNotSupported;
    return CHB7CustomTransporter::SetNumSubsequences(input, id, seqType, seq, count, cached);
}

OSStatus CRJ6Transporter::GetSFCList(bool input, UInt32 id, std::vector<UInt32>& rates) {
    std::vector<UInt32> family;
    const OSStatus status = CHB7CustomTransporter::GetSFCList(input, id, family);
    if (OSStatus appended = hb7model::AppendModelRates(family, rj6::aRJ6SFCListOrg, rates); appended != noErr)
        return appended;
    return status;
}

OSStatus CRJ6Transporter::SetSFC(bool input, UInt32 id, UInt32 sfc, bool cached) {
    if (!rj6::IsRJ6Rate(sfc)) return kParamError;
    return ChangeRateWhileStopped(input, id, sfc, cached, [&]() -> OSStatus {
        if (input) return CHB7CustomTransporter::SetSFC(true, id, sfc, cached);
        if (id >= rj6::kTxStreams) return kParamError;
        const bool reconfigure = id != 0 && sfc != m_currentSFC;
        if (reconfigure) {
            if (OSStatus status = SetNumPlugsPre(sfc); status != noErr) return status;
        }
        if (OSStatus status = CHB7CustomTransporter::SetSFC(false, id, sfc, cached); status != noErr || !reconfigure)
            return status;
        const OSStatus status = SetNumPlugsPost(sfc);
        m_currentSFC = sfc;
        m_bDoubleRate = rj6::IsDoubleRate(sfc);
        return status;
    });
}

// The family keeps one sequence on every receive stream and refuses a count of 0 (-50): such a stream counts as
// cleared, or no rate change could ever pass its preparation.
OSStatus CRJ6Transporter::ClearReceiveSequences(UInt32 id, UInt32 seqType) {
    const OSStatus status = CHB7CustomTransporter::SetNumSequences(true, id, seqType, 0, m_cachingModeForSet);
    return status == kParamError ? OSStatus{noErr} : status;
}

OSStatus CRJ6Transporter::SetNumPlugsPre(UInt32 sfc) {
    OSStatus last = noErr;
    for (UInt32 id = 0; id < rj6::kRxStreams; ++id) {
        std::vector<UInt32> types;
        if (GetSequenceTypeList(true, id, types) != noErr) continue;
        for (UInt32 type : types) {
            if (type == kMIDI) {
                // A MIDI line that cannot be set ends the pass: the maps keep the old rate's counts.
                last = id < rj6::kHB7RxStreams
                           ? CHB7CustomTransporter::SetNumSequences(true, id, kMIDI, 1, m_cachingModeForSet)
                           : ClearReceiveSequences(id, kMIDI);
                if (last != noErr) return last;
            } else if (type == kAudio) {
                if (id < rj6::kHB7RxStreams) {
                    last = ClearReceiveSequences(id, kAudio);
                    continue;
                }
                UInt32 current = 0;
                if (GetSFC(true, id, &current, true) != noErr) continue;
                const UInt32 bound =
                    rj6::IsDoubleRate(current) ? rj6::kPreparedRxStreamsDouble : rj6::kPreparedRxStreamsSingle;
                if (LQ6Stream(id) < bound) last = ClearReceiveSequences(id, kAudio);
            }
        }
    }
    SetChannelMapAfterSFCChange(sfc);
    return last;
}

OSStatus CRJ6Transporter::SetNumPlugsPost(UInt32 sfc) {
    OSStatus last = noErr;
    const UInt32 limit = rj6::LimitsFor(sfc).rxStreams;
    for (UInt32 id = rj6::kHB7RxStreams; id < rj6::kRxStreams; ++id) {
        std::vector<UInt32> types;
        if (GetSequenceTypeList(true, id, types) != noErr) continue;
        bool audio = false;
        for (UInt32 type : types) audio = audio || type == kAudio;
        UInt32 current = 0;
        if (!audio || GetSFC(true, id, &current, true) != noErr || LQ6Stream(id) < rj6::kFirstReconfiguredRxStream)
            continue;
        if (LQ6Stream(id) < limit) {
            last = CHB7CustomTransporter::SetNumSequences(true, id, kAudio, 1, m_cachingModeForSet);
            if (last == noErr)
                last = CHB7CustomTransporter::SetNumSubsequences(true, id, kAudio, 0, 1, m_cachingModeForSet);
        } else {
            last = ClearReceiveSequences(id, kAudio);
        }
    }
    for (UInt32 i = 0; i < rj6::kTxStreams; ++i) {
        std::vector<UInt32> types;
        if (GetSequenceTypeList(true, i, types) != noErr) continue;
        for (UInt32 type : types) {
            if (type == kMIDI && i == 0) {
                last = CHB7CustomTransporter::SetNumSequences(false, 0, kMIDI, 1, m_cachingModeForSet);
                last = CHB7CustomTransporter::SetNumSubsequences(false, 0, kMIDI, 0, rj6::kMIDIPorts,
                                                                 m_cachingModeForSet);
            } else if (type == kMIDI) {
                last = SetNumSequences(false, i, kMIDI, 0, m_cachingModeForSet);
            } else if (type == kAudio && i == 0) {
                last = SetNumSequences(false, 0, kAudio, 0, m_cachingModeForSet);
            } else if (type == kAudio) {
                UInt32 current = 0;
                UInt32 max = 0;
                if (CHB7CustomTransporter::GetNumSequences(false, i, kAudio, &current, m_cachingModeForGet) != noErr ||
                    GetMaxSequences(false, i, kAudio, &max) != noErr)
                    continue;
                if (max < current) last = SetNumSequences(false, i, kAudio, max, m_cachingModeForSet);
            }
        }
    }
    SetOutputSequencesFromChanMask();
    return last;
}

void CRJ6Transporter::SelectAllOutputChannels() {
    for (char type : {'A', 'D', 'S'})
        m_outputChannelMap.setSelChanCount(type, m_outputChannelMap.getMaxChanCount(type));
}

OSStatus CRJ6Transporter::SetChannelMapAfterSFCChange(UInt32 sfc) {
    const UInt32 dChannels = rj6::LimitsFor(sfc).dChannels;
    for (ChannelMap* map : {&m_outputChannelMap, &m_inputChannelMap}) {
        map->setMaxChanCount('A', rj6::kAChannels);
        map->setMaxChanCount('D', dChannels);
    }
    // Back at single rate the 'D' channels come back all together: one selected brings back all eight. At double
    // rate the remaining ones keep their selection.
    if (!rj6::IsDoubleRate(sfc)) {
        for (ChannelMap* map : {&m_outputChannelMap, &m_inputChannelMap}) {
            if (map->getSelChanCount('D') > 0) map->setSelChanCount('D', dChannels);
        }
    }
    if (m_bForceMaxDeviceOutputChannels) SelectAllOutputChannels();
    return SetOutputSequencesFromChanMask();
}

OSStatus CRJ6Transporter::SetOutputSequencesFromChanMask() {
    const unsigned range = m_outputChannelMap.getSelChannelRange();
    const OSStatus status = SetNumSequences(false, 1, kAudio, range, true);
    std::cout << "CRJ6Transporter::SetOutputSequencesFromChanMask - output chans: " << range << std::endl;
    return status;
}
