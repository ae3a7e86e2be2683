// CQD4Transporter: the QD4's answers to the stream queries and the stream reconfiguration of a rate change.

#include "CQD4Transporter.h"
#include "HB7Status.h"
#include "QD4Tables.h"

using namespace hb7;
using qd4::kAudio;

OSStatus CQD4Transporter::GetMaxSequences(bool input, UInt32 id, UInt32 seqType, UInt32* max) {
    return hb7model::GetMaxSequences(*this, qd4::kStreams, input, id, seqType, max);
}

OSStatus CQD4Transporter::GetMaxSequences(bool input, UInt32 id, UInt32 seqType, UInt32 sfc, UInt32* max) {
    return hb7model::GetMaxSequencesAt(*this, qd4::kStreams, input, id, seqType, sfc, max);
}

OSStatus CQD4Transporter::GetNumSequences(bool input, UInt32 id, UInt32 seqType, UInt32* count, bool cached) {
    return hb7model::GetNumSequences(*this, qd4::kStreams, m_bDoubleRate, input, id, seqType, count, cached);
}

OSStatus CQD4Transporter::SetNumSequences(bool input, UInt32 id, UInt32 seqType, UInt32 count, bool cached) {
    return hb7model::SetNumSequences(*this, qd4::kStreams, input, id, seqType, count, cached);
}

OSStatus CQD4Transporter::GetMaxSubsequences(bool input, UInt32 id, UInt32 seqType, UInt32 seq, UInt32* max) {
    return hb7model::GetMaxSubsequences(*this, qd4::kStreams, input, id, seqType, seq, max);
}

OSStatus CQD4Transporter::GetNumSubsequences(bool input, UInt32 id, UInt32 seqType, UInt32 seq, UInt32* count,
                                             bool cached) {
    return hb7model::GetNumSubsequences(*this, qd4::kStreams, input, id, seqType, seq, count, cached);
}

OSStatus CQD4Transporter::SetNumSubsequences(bool input, UInt32 id, UInt32 seqType, UInt32 seq, UInt32 count,
                                             bool cached) {
    return hb7model::SetNumSubsequences(*this, qd4::kStreams, input, id, seqType, seq, count, cached);
}

OSStatus CQD4Transporter::GetSFCList(bool input, UInt32 id, std::vector<UInt32>& rates) {
    return hb7model::GetSFCList(*this, qd4::kStreams, input, id, rates);
}

OSStatus CQD4Transporter::SetSFC(bool input, UInt32 id, UInt32 sfc, bool cached) {
    if (!qd4::IsQD4Rate(sfc)) return kParamError;
    return ChangeRateWhileStopped(input, id, sfc, cached, [&]() -> OSStatus {
        return hb7model::ChangeRate(*this, qd4::kStreams, input, id, sfc, cached, m_currentSFC, m_bDoubleRate);
    });
}

bool CQD4Transporter::LayoutFollowsRate(UInt32 rate) const { return m_bDoubleRate == qd4::IsDoubleRate(rate); }

OSStatus CQD4Transporter::SetNumPlugsPre(UInt32 sfc) {
    return hb7model::PrepareRateChange(*this, qd4::kStreams, [&] { SetMonitorChannelProperties(sfc); });
}

OSStatus CQD4Transporter::SetNumPlugsPost(UInt32 sfc) {
    const OSStatus last = hb7model::ReconfigureAfterRateChange(*this, qd4::kStreams, sfc);
    SetOutputSequencesFromChanMask();
    return last;
}

void CQD4Transporter::SetMonitorChannelProperties(UInt32 sfc) {
    const qd4::RateLimits& limits = qd4::LimitsFor(sfc);
    // Back at a single rate the channels the double rate had no room for come back as they were before it (selected,
    // as at power-up, unless the person left them out): the device joins with the layout of the rate it runs at, not
    // the narrower one of the rate before.
    m_inputChannelMap.setMaxChanCountSelectingGained('A', limits.rxAudio);
    m_outputChannelMap.setMaxChanCountSelectingGained('A', limits.txMapAudio);
    m_inputChannelMap.setMaxChanCount('M', qd4::kMonitorInputs);
    if (m_bForceMaxDeviceOutputChannels) m_outputChannelMap.setSelChanCount('A', limits.txMapAudio);
}

OSStatus CQD4Transporter::SetOutputSequencesFromChanMask() {
    return SetNumSequences(false, 1, kAudio, m_outputChannelMap.getSelChannelRange(), true);
}
