// CZK16TarnTransporter: the card's sequences. Output stream 0 (the HB7) carries the MIDI port, output stream 1
// (the LQ6) the audio channels; input stream 0 (the HB7) carries MIDI and each LQ6 input stream one audio channel.
// The channels the card runs are 16 at single speed in the ZK16 mode and 8 otherwise.
#include "CZK16TarnTransporter.h"
#include "HB7Status.h"
#include "ZK16Tables.h"

using namespace zk16;

namespace {
constexpr UInt32 kAudio = 0;
constexpr UInt32 kMIDI = 1;
}  // namespace

bool CZK16TarnTransporter::IsLQ6Input(bool input, UInt32 id) const {
    return input && id >= m_numHB7InputStreams && id < m_numInputStreams;
}

UInt32 CZK16TarnTransporter::LQ6SubStream(UInt32 id) const {
    UInt32 chip = 0;
    UInt32 sub = 0;
    RxIsochIDToLQ6Index(id, &chip, &sub);
    return sub;
}

// The card's answer for a stream at `sfc`, in place of the chips' own limits.
UInt32 CZK16TarnTransporter::CardMaxSequences(bool input, UInt32 id, UInt32 seqType, UInt32 sfc,
                                              UInt32 familyMax) const {
    if (seqType == kMIDI) return (input ? id < m_numHB7InputStreams : id == 0) ? 1 : 0;
    if (seqType != kAudio) return familyMax;
    if (input) return IsLQ6Input(input, id) && LQ6SubStream(id) < ChannelLimit(sfc) ? 1 : 0;
    return id == 0 ? 0 : ChannelLimit(sfc);
}

OSStatus CZK16TarnTransporter::GetMaxSequences(bool input, UInt32 id, UInt32 seqType, UInt32* max) {
    if (max == nullptr) return hb7::kParamError;
    *max = 0;
    UInt32 familyMax = 0;
    if (OSStatus status = CHB7Transporter::GetMaxSequences(input, id, seqType, &familyMax); status != noErr) {
        return status;
    }
    const bool rateMatters = seqType == kAudio && (input ? IsLQ6Input(input, id) : id != 0);
    UInt32 sfc = 0;
    if (rateMatters) {
        if (OSStatus status = GetSFC(input, id, &sfc, true); status != noErr) return status;
    }
    *max = CardMaxSequences(input, id, seqType, sfc, familyMax);
    return noErr;
}

OSStatus CZK16TarnTransporter::GetMaxSequences(bool input, UInt32 id, UInt32 seqType, UInt32 sfc, UInt32* max) {
    if (max == nullptr) return hb7::kParamError;
    *max = 0;
    UInt32 familyMax = 0;
    if (OSStatus status = CHB7Transporter::GetMaxSequences(input, id, seqType, sfc, &familyMax); status != noErr) {
        return status;
    }
    *max = CardMaxSequences(input, id, seqType, sfc, familyMax);
    return noErr;
}

// The LQ6 input streams answer from the card's running state: the double-speed flag and the mode.
OSStatus CZK16TarnTransporter::GetNumSequences(bool input, UInt32 id, UInt32 seqType, UInt32* count, bool cached) {
    if (seqType == kAudio && IsLQ6Input(input, id)) {
        if (count == nullptr) return hb7::kParamError;
        const UInt32 limit = m_doubleSpeed || m_currentMode == kModeZK8 ? kHalfAudioChannels : kMaxAudioChannels;
        *count = LQ6SubStream(id) < limit ? 1 : 0;
        return noErr;
    }
    return CHB7Transporter::GetNumSequences(input, id, seqType, count, cached);
}

// An LQ6 input stream's one sequence is fixed by its channel: a request for a channel the card does not run, or
// for none, changes nothing.
OSStatus CZK16TarnTransporter::SetNumSequences(bool input, UInt32 id, UInt32 seqType, UInt32 count, bool cached) {
    UInt32 max = 0;
    if (OSStatus status = GetMaxSequences(input, id, seqType, &max); status != noErr) return status;
    if (count > max) return hb7::kParamError;
    if (seqType == kAudio && IsLQ6Input(input, id)) {
        UInt32 sfc = 0;
        if (GetSFC(input, id, &sfc, true) == noErr && (LQ6SubStream(id) >= ChannelLimit(sfc) || count == 0)) {
            return noErr;
        }
    }
    return CHB7Transporter::SetNumSequences(input, id, seqType, count, cached);
}

OSStatus CZK16TarnTransporter::GetMaxSubsequences(bool input, UInt32 id, UInt32 seqType, UInt32, UInt32* max) {
    if (max == nullptr) return hb7::kParamError;
    *max = 0;
    UInt32 sequences = 0;
    if (OSStatus status = GetNumSequences(input, id, seqType, &sequences, true); status != noErr) return status;
    if (sequences == 0) return noErr;
    const bool one = input ? (seqType == kAudio && IsLQ6Input(input, id)) ||
                                 (seqType == kMIDI && id < m_numHB7InputStreams)
                           : (seqType == kAudio && id != 0) || (seqType == kMIDI && id == 0);
    *max = one ? 1 : 0;
    return noErr;
}

bool CZK16TarnTransporter::IsMIDIPort(bool input, UInt32 id, UInt32 seqType, UInt32 seq) {
    return !input && id == 0 && seqType == kMIDI && seq == 0;
}

OSStatus CZK16TarnTransporter::GetNumSubsequences(bool input, UInt32 id, UInt32 seqType, UInt32 seq, UInt32* count,
                                                  bool cached) {
    if (!IsMIDIPort(input, id, seqType, seq)) {
        return CHB7Transporter::GetNumSubsequences(input, id, seqType, seq, count, cached);
    }
    if (count == nullptr) return hb7::kParamError;
    *count = 1;
    return noErr;
}

// The MIDI port is one sub-sequence to the enabler; the card's own image keeps the HB7's layout of it.
OSStatus CZK16TarnTransporter::SetNumSubsequences(bool input, UInt32 id, UInt32 seqType, UInt32 seq, UInt32 count,
                                                  bool cached) {
    if (!IsMIDIPort(input, id, seqType, seq)) {
        return CHB7Transporter::SetNumSubsequences(input, id, seqType, seq, count, cached);
    }
    return count == 1 ? noErr : hb7::kNotSupported;
}
