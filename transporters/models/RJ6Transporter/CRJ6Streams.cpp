// CRJ6Transporter: the RJ6's answers to the stream queries, the stream reconfiguration of a rate change and the
// channel maps that follow the rate.
#include <iostream>

#include "CRJ6Transporter.h"
#include "HB7Status.h"
#include "RJ6Tables.h"
#include "TarnTrace.h"

using namespace hb7;
using rj6::kAudio;

// Passes stream queries to the shared hb7model functions together with the RJ6's stream table, and
// keeps the channel maps and transmit sequences in step with the rate. In a rate change,
// SetNumPlugsPre supplies the step that adapts the maps, and SetNumPlugsPost sets the output
// sequences again after the streams are reconfigured. Both paths end in
// SetOutputSequencesFromChanMask, which reads the output map, so the map has to be right before it
// runs.
OSStatus CRJ6Transporter::GetMaxSequences(bool input, UInt32 id, UInt32 seqType, UInt32* max) {
    return hb7model::GetMaxSequences(*this, rj6::kStreams, input, id, seqType, max);
}

OSStatus CRJ6Transporter::GetMaxSequences(bool input, UInt32 id, UInt32 seqType, UInt32 sfc, UInt32* max) {
    return hb7model::GetMaxSequencesAt(*this, rj6::kStreams, input, id, seqType, sfc, max);
}

// The answer depends on m_bDoubleRate as well as the stream table, so that flag has to match the
// device's rate.
OSStatus CRJ6Transporter::GetNumSequences(bool input, UInt32 id, UInt32 seqType, UInt32* count, bool cached) {
    return hb7model::GetNumSequences(*this, rj6::kStreams, m_bDoubleRate, input, id, seqType, count, cached);
}

OSStatus CRJ6Transporter::SetNumSequences(bool input, UInt32 id, UInt32 seqType, UInt32 count, bool cached) {
    return hb7model::SetNumSequences(*this, rj6::kStreams, input, id, seqType, count, cached);
}

OSStatus CRJ6Transporter::GetMaxSubsequences(bool input, UInt32 id, UInt32 seqType, UInt32 seq, UInt32* max) {
    return hb7model::GetMaxSubsequences(*this, rj6::kStreams, input, id, seqType, seq, max);
}

OSStatus CRJ6Transporter::GetNumSubsequences(bool input, UInt32 id, UInt32 seqType, UInt32 seq, UInt32* count,
                                             bool cached) {
    return hb7model::GetNumSubsequences(*this, rj6::kStreams, input, id, seqType, seq, count, cached);
}

OSStatus CRJ6Transporter::SetNumSubsequences(bool input, UInt32 id, UInt32 seqType, UInt32 seq, UInt32 count,
                                             bool cached) {
    return hb7model::SetNumSubsequences(*this, rj6::kStreams, input, id, seqType, seq, count, cached);
}

OSStatus CRJ6Transporter::GetSFCList(bool input, UInt32 id, std::vector<UInt32>& rates) {
    return hb7model::GetSFCList(*this, rj6::kStreams, input, id, rates);
}

OSStatus CRJ6Transporter::SetSFC(bool input, UInt32 id, UInt32 sfc, bool cached) {
    // A rate the RJ6 lacks is refused before ChangeRateWhileStopped is entered, so it disturbs no
    // running stream.
    if (!rj6::IsRJ6Rate(sfc)) return kParamError;
    return ChangeRateWhileStopped(input, id, sfc, cached, [&]() -> OSStatus {
        return hb7model::ChangeRate(*this, rj6::kStreams, input, id, sfc, cached, m_currentSFC, m_bDoubleRate);
    });
}

// Only the rate class counts: a move between two single rates leaves the layout valid, while
// crossing between single and double does not.
bool CRJ6Transporter::LayoutFollowsRate(UInt32 rate) const { return m_bDoubleRate == rj6::IsDoubleRate(rate); }

OSStatus CRJ6Transporter::SetNumPlugsPre(UInt32 sfc) {
    return hb7model::PrepareRateChange(*this, rj6::kStreams, [&] { SetChannelMapAfterSFCChange(sfc); });
}

OSStatus CRJ6Transporter::SetNumPlugsPost(UInt32 sfc) {
    // This status is the one returned, kept while the output sequences are set again from the map.
    const OSStatus last = hb7model::ReconfigureAfterRateChange(*this, rj6::kStreams, sfc);
    SetOutputSequencesFromChanMask();
    return last;
}

// Selects up to each type's current maximum, so the maxima for the rate must be set before this is
// called.
void CRJ6Transporter::SelectAllOutputChannels() {
    for (char type : {'A', 'D', 'S'})
        m_outputChannelMap.setSelChanCount(type, m_outputChannelMap.getMaxChanCount(type));
}

OSStatus CRJ6Transporter::SetChannelMapAfterSFCChange(UInt32 sfc) {
    const UInt32 dChannels = rj6::LimitsFor(sfc).dChannels;
    for (ChannelMap* map : {&m_outputChannelMap, &m_inputChannelMap}) {
        // Both maps get their new limits before any selection is touched. The 'S' limit does not
        // follow the rate and stays as the constructor set it.
        map->setMaxChanCount('A', rj6::kAChannels);
        map->setMaxChanCount('D', dChannels);
    }
    // Back at single rate the 'D' channels come back all together: one selected brings back all eight. At double
    // rate the remaining ones keep their selection.
    if (!rj6::IsDoubleRate(sfc)) {
        for (ChannelMap* map : {&m_outputChannelMap, &m_inputChannelMap}) {
            // A count of 0 is left alone, so a map with no 'D' channel selected does not gain any
            // by returning to single rate.
            if (map->getSelChanCount('D') > 0) map->setSelChanCount('D', dChannels);
        }
    }
    // The forced selection comes last so that it fills the limits just set, not those of the
    // previous rate.
    if (m_bForceMaxDeviceOutputChannels) SelectAllOutputChannels();
    return SetOutputSequencesFromChanMask();
}

OSStatus CRJ6Transporter::SetOutputSequencesFromChanMask() {
    // Sequences follow the range the map reports, not a count per type. Any change to the output
    // selection must therefore be followed by a call to this method to reach stream 1.
    const unsigned range = m_outputChannelMap.getSelChannelRange();
    const OSStatus status = SetNumSequences(false, 1, kAudio, range, true);
    TarnTrace("CRJ6Transporter::SetOutputSequencesFromChanMask - output chans: %u\n", range);
    return status;
}
