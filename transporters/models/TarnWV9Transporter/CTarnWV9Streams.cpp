// CTarnWV9Transporter: the stream capacities of the host's layout, the rate lists, and the host's reports that
// change them.
#include <mutex>

#include "CTarnWV9Transporter.h"
#include "HB7Status.h"
#include "Subject.h"
#include "WV9Tables.h"

using namespace hb7;
using wv9::kAudio;
using wv9::kMIDI;

// --- Stream capacities ---

bool CTarnWV9Transporter::LayoutMaxSequences(bool input, UInt32 id, UInt32 seqType, UInt32 audioIn,
                                             UInt32 audioOut, UInt32* max) const {
    // A MIDI receive stream is one whose id lies below m_counts.midiIn: with 4 inputs, ids 0 to 3
    // answer 1 and id 4 answers 0. The count is read here, so the caller must hold m_modelMutex.
    if (seqType == kMIDI) {
        *max = (input ? IsHB7Input(id) : id == wv9::kTxMIDIStream) ? 1 : 0;
        return true;
    }
    // For other types *max stays as it was, so a caller must have stored the family's answer there
    // first.
    if (seqType != kAudio) return false;
    // Transmit audio shares one stream, which takes all of audioOut as sequences; receive audio is
    // spread out, one sequence for each LQ6 stream whose index is below audioIn.
    if (!input) *max = id == wv9::kTxMIDIStream ? 0 : audioOut;
    else if (IsHB7Input(id)) *max = 0;
    else *max = RxIsochIDToLQ6Index(id, nullptr, nullptr) < audioIn ? 1 : 0;
    return true;
}

OSStatus CTarnWV9Transporter::GetMaxSequences(bool input, UInt32 id, UInt32 seqType, UInt32* max) {
    std::lock_guard model(m_modelMutex);
    if (OSStatus status = CHB7CustomTransporter::GetMaxSequences(input, id, seqType, max); status != noErr)
        return status;
    // The family call above has already filled *max, so a false result needs no handling: its
    // value then stands.
    LayoutMaxSequences(input, id, seqType, m_counts.audioIn, m_counts.audioOut, max);
    return noErr;
}

OSStatus CTarnWV9Transporter::GetMaxSequences(bool input, UInt32 id, UInt32 seqType, UInt32 sfc, UInt32* max) {
    std::lock_guard model(m_modelMutex);
    *max = 0;
    if (OSStatus status = CHB7CustomTransporter::GetMaxSequences(input, id, seqType, sfc, max); status != noErr)
        return status;
    // Only the audio limits are the board's fixed ones here; the border between MIDI and audio
    // receive streams still follows m_counts.midiIn.
    LayoutMaxSequences(input, id, seqType, GetMaxRxAudio(), GetMaxTxAudio(), max);
    return noErr;
}

OSStatus CTarnWV9Transporter::GetMaxSubsequences(bool input, UInt32 id, UInt32 seqType, UInt32 seq, UInt32* max) {
    // GetMaxSequences takes the same mutex again on this thread, so m_modelMutex has to be
    // recursive.
    std::lock_guard model(m_modelMutex);
    *max = 0;
    UInt32 sequences = 0;
    // A stream without sequences of this type is no error: the result is noErr with *max at 0.
    if (OSStatus status = GetMaxSequences(input, id, seqType, &sequences); status != noErr || sequences == 0)
        return status;
    if (OSStatus status = CHB7CustomTransporter::GetMaxSubsequences(input, id, seqType, seq, max); status != noErr)
        return status;
    // Transmit MIDI is one sequence holding m_counts.midiOut subsequences, whereas each MIDI
    // receive stream holds one. Types other than MIDI and audio keep the family's value.
    if (seqType == kMIDI) {
        if (input) *max = IsHB7Input(id) ? 1 : 0;
        else *max = id == wv9::kTxMIDIStream ? m_counts.midiOut : 0;
    } else if (seqType == kAudio) {
        if (!input) *max = id == wv9::kTxMIDIStream ? 0 : 1;
        else if (IsHB7Input(id)) *max = 0;
        else *max = RxIsochIDToLQ6Index(id, nullptr, nullptr) < m_counts.audioIn ? 1 : 0;
    }
    return noErr;
}

// The MIDI sequence of transmit stream 0 carries one subsequence per MIDI output of the host, fixed.
OSStatus CTarnWV9Transporter::GetNumSubsequences(bool input, UInt32 id, UInt32 seqType, UInt32 seq, UInt32* count,
                                                 bool cached) {
    if (!input && id == wv9::kTxMIDIStream && seqType == kMIDI && seq == 0) {
        std::lock_guard model(m_modelMutex);
        *count = m_counts.midiOut;
        return noErr;
    }
    return CHB7CustomTransporter::GetNumSubsequences(input, id, seqType, seq, count, cached);
}

OSStatus CTarnWV9Transporter::SetNumSubsequences(bool input, UInt32 id, UInt32 seqType, UInt32 seq, UInt32 count,
                                                 bool cached) {
    if (!input && id == wv9::kTxMIDIStream && seqType == kMIDI && seq == 0) {
        std::lock_guard model(m_modelMutex);
        // Nothing is written for this sequence. With 4 MIDI outputs, a request for 4 succeeds and
        // one for 8 answers kNotSupported.
        return count == m_counts.midiOut ? noErr : kNotSupported;
    }
    return CHB7CustomTransporter::SetNumSubsequences(input, id, seqType, seq, count, cached);
}

OSStatus CTarnWV9Transporter::SetOutputSequencesFromChanMask() {
    std::lock_guard model(m_modelMutex);
    return CHB7CustomTransporter::SetNumSequences(false, wv9::kTxAudioStream, kAudio,
                                                  m_outputChannelMap.getSelChannelRange(), true);
}

// --- Rates ---

bool CTarnWV9Transporter::IsSupportSFC(UInt32 sfc) { return wv9::IsWV9Rate(sfc); }

// Direction and stream id play no part. Rates are appended without clearing the list, and a failed
// clock query leaves it untouched.
OSStatus CTarnWV9Transporter::GetSFCList(bool, UInt32, std::vector<UInt32>& rates) {
    bool master = false;
    if (OSStatus status = IsWordClockMaster(&master); status != noErr) return status;
    if (master) {
        rates.push_back(wv9::kMasterRate);
    } else {
        for (UInt32 rate : wv9::kRates) rates.push_back(rate);
    }
    return noErr;
}

OSStatus CTarnWV9Transporter::GetSFCListByClockType(bool byClockType, bool input, UInt32 id,
                                                    std::vector<UInt32>& rates) {
    // Growing the vectors can throw; the caller gets a status instead of an exception.
    try {
        rates.clear();
        if (!byClockType) return noErr;
        std::vector<UInt32> offered;
        const OSStatus status = GetSFCList(input, id, offered);
        std::lock_guard model(m_modelMutex);
        // Walking the mask bits gives the order of wv9::kRates. As slave, mask 0x05 yields
        // kRates[0] and kRates[2]; as master, the single offered rate appears only if its own bit
        // is set. A mask of 0, the value before the host reports, yields an empty list, as does a
        // failed GetSFCList, whose status is returned.
        for (UInt32 bit = 0; bit < std::size(wv9::kRates); ++bit) {
            if ((m_motherSFCMask & (1u << bit)) == 0) continue;
            for (UInt32 rate : offered)
                if (rate == wv9::kRates[bit]) rates.push_back(rate);
        }
        return status;
    } catch (...) {
        return wv9::kRateListFailed;
    }
}

OSStatus CTarnWV9Transporter::SetSFC(bool input, UInt32 id, UInt32 sfc, bool cached) {
    const OSStatus status = CHB7CustomTransporter::SetSFC(input, id, sfc, cached);
    // The sequence count is set again even after a failed rate change; its own status is dropped,
    // so the caller sees that of the rate change.
    SetOutputSequencesFromChanMask();
    return status;
}

OSStatus CTarnWV9Transporter::Get_dtPlay(UInt32 rate, UInt32* ticks) {
    // An unsupported rate leaves *ticks unwritten.
    if (!IsSupportSFC(rate)) return kParamError;
    *ticks = 0;
    return noErr;
}

OSStatus CTarnWV9Transporter::Get_dtHost(UInt32 rate, UInt32* ticks) { return Get_dtPlay(rate, ticks); }

// --- The host's reports ---

OSStatus CTarnWV9Transporter::ApplyHostCounts(const wv9::HostCounts& counts) {
    if (!wv9::FitsTheBoard(counts)) return kParamError;
    OSStatus status = noErr;
    {
        std::lock_guard model(m_modelMutex);
        // Must be compared before the assignment below, which would make both sides equal.
        const bool changed = !(counts == m_counts);
        m_counts = counts;
        m_inputChannelMap.setMaxChanCount('A', counts.audioIn);
        m_outputChannelMap.setMaxChanCount('A', counts.audioOut);
        SetOutputSequencesFromChanMask();
        // The family's receive counts derive from m_counts, so this follows its assignment: 4 MIDI
        // and 8 audio inputs give 12 receive streams.
        SetReceiveStreamCounts();
        // The init table and the chip models were laid out for the counts of the last claim: a built model is
        // rebuilt for the new ones, or the board would replay the audio receive settings into the MIDI slots.
        if (changed && m_initialized) status = Initialize();
    }
    // Raised after the mutex is released, and also when the counts were unchanged or the rebuild
    // failed.
    if (m_subject != nullptr) m_subject->raiseEvent();
    return status;
}

void CTarnWV9Transporter::ApplyHostSFCMask(UInt8 mask) {
    std::lock_guard model(m_modelMutex);
    // Raises no event; the next GetSFCListByClockType call uses the new mask.
    m_motherSFCMask = mask;
}

wv9::HostCounts CTarnWV9Transporter::GetHostCounts() {
    std::lock_guard model(m_modelMutex);
    // The copy is made while the lock is held, so its fields all belong to the same report.
    return m_counts;
}
