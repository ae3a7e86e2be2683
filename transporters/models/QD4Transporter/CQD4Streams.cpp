// CQD4Transporter: the QD4's answers to the stream queries and the stream reconfiguration of a rate change.

#include "CQD4Transporter.h"
#include "HB7Status.h"
#include "QD4Tables.h"

using namespace hb7;
using qd4::kAudio;
using qd4::kMIDI;

UInt32 CQD4Transporter::LQ6Stream(UInt32 id) { return id - qd4::kHB7RxStreams; }

namespace {

// The QD4's answer for one stream and type at `rate`; false for the types the family answers.
bool MaxSequencesAt(bool input, UInt32 id, UInt32 seqType, UInt32 rate, UInt32* max) {
    const qd4::RateLimits& limits = qd4::LimitsFor(rate);
    if (seqType == kMIDI) {
        *max = input ? (id < qd4::kHB7RxStreams ? 1 : 0) : (id == 0 ? 1 : 0);
        return true;
    }
    if (seqType != kAudio) return false;
    if (input) *max = id >= qd4::kHB7RxStreams && id - qd4::kHB7RxStreams < limits.rxStreams ? 1 : 0;
    else *max = id == 0 ? 0 : limits.txAudio;
    return true;
}

// Only audio streams need their rate for the answer.
bool NeedsRate(bool input, UInt32 id, UInt32 seqType) {
    return seqType == kAudio && (input ? id >= qd4::kHB7RxStreams : id != 0);
}

}  // namespace

OSStatus CQD4Transporter::GetMaxSequences(bool input, UInt32 id, UInt32 seqType, UInt32* max) {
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

OSStatus CQD4Transporter::GetMaxSequences(bool input, UInt32 id, UInt32 seqType, UInt32 sfc, UInt32* max) {
    *max = 0;
    if (OSStatus status = CHB7CustomTransporter::GetMaxSequences(input, id, seqType, sfc, max); status != noErr)
        return status;
    MaxSequencesAt(input, id, seqType, sfc, max);
    return noErr;
}

OSStatus CQD4Transporter::GetNumSequences(bool input, UInt32 id, UInt32 seqType, UInt32* count, bool cached) {
    if (input && seqType == kAudio && id >= qd4::kHB7RxStreams) {
        const UInt32 limit = (m_bDoubleRate ? qd4::kDoubleRate : qd4::kSingleRate).rxStreams;
        *count = LQ6Stream(id) < limit ? 1 : 0;
        return noErr;
    }
    return CHB7CustomTransporter::GetNumSequences(input, id, seqType, count, cached);
}

OSStatus CQD4Transporter::SetNumSequences(bool input, UInt32 id, UInt32 seqType, UInt32 count, bool cached) {
    UInt32 max = 0;
    if (OSStatus status = GetMaxSequences(input, id, seqType, &max); status != noErr) return status;
    if (count > max) return kParamError;
    if (input && seqType == kAudio && id >= qd4::kHB7RxStreams) {
        UInt32 rate = 0;
        if (GetSFC(true, id, &rate, true) == noErr &&
            (LQ6Stream(id) >= qd4::LimitsFor(rate).rxStreams || count == 0))
            return noErr;
    }
    return CHB7CustomTransporter::SetNumSequences(input, id, seqType, count, cached);
}

OSStatus CQD4Transporter::GetMaxSubsequences(bool input, UInt32 id, UInt32 seqType, UInt32 seq, UInt32* max) {
    *max = 0;
    UInt32 maxSeq = 0;
    if (OSStatus status = GetMaxSequences(input, id, seqType, &maxSeq); status != noErr) return status;
    if (maxSeq == 0) return noErr;
    if (OSStatus status = CHB7CustomTransporter::GetMaxSubsequences(input, id, seqType, seq, max); status != noErr)
        return status;
    if (seqType == kAudio) *max = input ? (id >= qd4::kHB7RxStreams ? 1 : 0) : (id != 0 ? 1 : 0);
    else if (seqType == kMIDI) *max = input ? (id < qd4::kHB7RxStreams ? 1 : 0) : (id == 0 ? qd4::kMIDIPorts : 0);
    return noErr;
}

OSStatus CQD4Transporter::GetNumSubsequences(bool input, UInt32 id, UInt32 seqType, UInt32 seq, UInt32* count,
                                             bool cached) {
    if (!input && id == 0 && seqType == kMIDI && seq == 0) {
        *count = qd4::kMIDIPorts;
        return noErr;
    }
    return CHB7CustomTransporter::GetNumSubsequences(input, id, seqType, seq, count, cached);
}

OSStatus CQD4Transporter::SetNumSubsequences(bool input, UInt32 id, UInt32 seqType, UInt32 seq, UInt32 count,
                                             bool cached) {
    if (!input && id == 0 && seqType == kMIDI && seq == 0) return count == qd4::kMIDIPorts ? noErr : kNotSupported;
    return CHB7CustomTransporter::SetNumSubsequences(input, id, seqType, seq, count, cached);
}

OSStatus CQD4Transporter::GetSFCList(bool input, UInt32 id, std::vector<UInt32>& rates) {
    std::vector<UInt32> family;
    const OSStatus status = CHB7CustomTransporter::GetSFCList(input, id, family);
    if (OSStatus appended = hb7model::AppendModelRates(family, qd4::kRates, rates); appended != noErr) return appended;
    return status;
}

OSStatus CQD4Transporter::SetSFC(bool input, UInt32 id, UInt32 sfc, bool cached) {
    if (!qd4::IsQD4Rate(sfc)) return kParamError;
    return ChangeRateWhileStopped(input, id, sfc, cached, [&]() -> OSStatus {
        if (input) return CHB7CustomTransporter::SetSFC(true, id, sfc, cached);
        if (id >= qd4::kTxStreams) return kParamError;
        const bool reconfigure = id != 0 && sfc != m_currentSFC;
        if (reconfigure) {
            if (OSStatus status = SetNumPlugsPre(sfc); status != noErr) return status;
        }
        if (OSStatus status = CHB7CustomTransporter::SetSFC(false, id, sfc, cached); status != noErr || !reconfigure)
            return status;
        const OSStatus status = SetNumPlugsPost(sfc);
        m_currentSFC = sfc;
        m_bDoubleRate = qd4::IsDoubleRate(sfc);
        return status;
    });
}

// The family keeps one sequence on every receive stream and refuses a count of 0 (-50): such a stream counts as
// cleared, or no rate change could ever pass its preparation.
OSStatus CQD4Transporter::ClearReceiveSequences(UInt32 id, UInt32 seqType) {
    const OSStatus status = CHB7CustomTransporter::SetNumSequences(true, id, seqType, 0, m_cachingModeForSet);
    return status == kParamError ? OSStatus{noErr} : status;
}

OSStatus CQD4Transporter::SetNumPlugsPre(UInt32 sfc) {
    OSStatus last = noErr;
    for (UInt32 id = 0; id < qd4::kRxStreams; ++id) {
        std::vector<UInt32> types;
        if (GetSequenceTypeList(true, id, types) != noErr) continue;
        for (UInt32 type : types) {
            if (type == kMIDI) {
                last = id < qd4::kHB7RxStreams
                           ? CHB7CustomTransporter::SetNumSequences(true, id, kMIDI, 1, m_cachingModeForSet)
                           : ClearReceiveSequences(id, kMIDI);
            } else if (type == kAudio) {
                if (id < qd4::kHB7RxStreams) {
                    last = ClearReceiveSequences(id, kAudio);
                    continue;
                }
                UInt32 current = 0;
                if (GetSFC(true, id, &current, true) != noErr) continue;
                const UInt32 bound = qd4::IsDoubleRate(current) ? 16 : 32;
                if (LQ6Stream(id) < bound) last = ClearReceiveSequences(id, kAudio);
            }
        }
    }
    SetMonitorChannelProperties(sfc);
    return last;
}

OSStatus CQD4Transporter::SetNumPlugsPost(UInt32 sfc) {
    OSStatus last = noErr;
    const UInt32 limit = qd4::LimitsFor(sfc).rxStreams;
    for (UInt32 id = qd4::kHB7RxStreams; id < qd4::kRxStreams; ++id) {
        std::vector<UInt32> types;
        if (GetSequenceTypeList(true, id, types) != noErr) continue;
        bool audio = false;
        for (UInt32 type : types) audio = audio || type == kAudio;
        UInt32 current = 0;
        if (!audio || GetSFC(true, id, &current, true) != noErr || LQ6Stream(id) < 16) continue;
        if (LQ6Stream(id) < limit) {
            last = CHB7CustomTransporter::SetNumSequences(true, id, kAudio, 1, m_cachingModeForSet);
            if (last == noErr)
                last = CHB7CustomTransporter::SetNumSubsequences(true, id, kAudio, 0, 1, m_cachingModeForSet);
        } else {
            last = ClearReceiveSequences(id, kAudio);
        }
    }
    for (UInt32 i = 0; i < qd4::kTxStreams; ++i) {
        std::vector<UInt32> types;
        if (GetSequenceTypeList(true, i, types) != noErr) continue;
        for (UInt32 type : types) {
            if (type == kMIDI && i == 0) {
                last = CHB7CustomTransporter::SetNumSequences(false, 0, kMIDI, 1, m_cachingModeForSet);
                last = CHB7CustomTransporter::SetNumSubsequences(false, 0, kMIDI, 0, qd4::kMIDIPorts,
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

void CQD4Transporter::SetMonitorChannelProperties(UInt32 sfc) {
    const qd4::RateLimits& limits = qd4::LimitsFor(sfc);
    m_inputChannelMap.setMaxChanCount('A', limits.rxAudio);
    m_outputChannelMap.setMaxChanCount('A', limits.txMapAudio);
    m_inputChannelMap.setMaxChanCount('M', qd4::kMonitorInputs);
    if (m_bForceMaxDeviceOutputChannels) m_outputChannelMap.setSelChanCount('A', limits.txMapAudio);
}

OSStatus CQD4Transporter::SetOutputSequencesFromChanMask() {
    return SetNumSequences(false, 1, kAudio, m_outputChannelMap.getSelChannelRange(), true);
}
