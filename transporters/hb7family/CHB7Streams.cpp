// CHB7: stream, sequence and list operations, and the receive FIFOs behind the receive streams.
#include "CHB7.h"
#include "CHB7Transporter.h"
#include "CMetaTransporter.h"
#include "HB7RegisterMap.h"
#include "HB7Status.h"

using namespace hb7;
using namespace hb7::reg;

namespace {

// Answers and changes the HB7's stream settings by translating stream ids into registers. The one
// transmit stream, id 0, has registers of its own. Receive ids below kFirstAudioRxStream are MIDI
// streams whose id is also their FIFO number; higher ids are audio streams that reach a FIFO
// through the output table. Several audio streams may point to one FIFO and then share its
// settings. Sequence calls check the index against the counts currently set, so transmit counts
// must be set before sequences are addressed. Rate and event type share one FDF register, and each
// setter keeps the other half.
constexpr UInt32 kAudio = 0;
constexpr UInt32 kMIDI = 1;
constexpr UInt32 kBaseRate = 48000;
constexpr UInt32 kMIDIDataType = 0x80;
constexpr UInt32 kMaxRxSequenceNumber = 127;
constexpr UInt8 kSequenceMask = 0x7F;

bool IsMIDIRx(UInt32 id) { return id < kFirstAudioRxStream; }
// Register blocks of consecutive FIFOs lie kFifoStride apart. The MIDI FIFO functions use this
// helper too, with their own base.
UInt32 AudioFifoReg(UInt32 base, UInt32 fifo) { return base + kFifoStride * fifo; }
// Each table register holds two streams, the even one in the low half and the odd one in the high
// half: stream 4 is in register 2 at shift 0, stream 5 in register 2 at shift 4.
UInt32 OutFifoReg(UInt32 stream) { return kOutFifoTable + stream / 2; }
UInt8 OutFifoShift(UInt32 stream) { return stream % 2 == 0 ? 0 : 4; }

}  // namespace

// --- Streams ---

OSStatus CHB7::AudioStreamFifo(UInt32 id, UInt32* fifo) { return GetRxAudioOutFifoNumber(id - kFirstAudioRxStream, fifo); }

// A receive audio id takes two steps, first the output table for the FIFO and then that FIFO's
// channel register. The table lookup uses the cache even when cached is false; the flag applies to
// the channel read alone.
OSStatus CHB7::GetIsochChannel(bool input, UInt32 id, UInt32* channel, bool cached) {
    if (!input) {
        if (id != 0) return kParamError;
        return m_registers.GetField(kTxChannel, kChannelMask, 0, channel, cached);
    }
    if (id >= kRxStreams) return kParamError;
    if (IsMIDIRx(id)) return RxMIDIFifoGetIsochChannel(id, channel, cached);
    UInt32 fifo = 0;
    if (OSStatus status = AudioStreamFifo(id, &fifo); status != noErr) return status;
    return RxAudioFifoGetIsochChannel(fifo, channel, cached);
}

OSStatus CHB7::SetIsochChannel(bool input, UInt32 id, UInt32 channel) {
    if (!input) {
        // Isochronous channels are six bits wide, so 0 to 63 are accepted.
        if (id != 0 || channel >= 64) return kParamError;
        return m_registers.Set(kTxChannel, EncodeChannel(channel));
    }
    if (id >= kRxStreams) return kParamError;
    if (IsMIDIRx(id)) return RxMIDIFifoSetIsochChannel(id, channel);
    // While the cascade bit is set, the channel of an audio stream cannot be changed here. MIDI
    // streams have already been handled above and are not affected.
    bool cascade = false;
    if (OSStatus status = GetCascadeBit(&cascade, true); status != noErr) return status;
    if (cascade) return kParamError;
    return SetRxAudioIsochChannel(id - kFirstAudioRxStream, channel);
}

OSStatus CHB7::GetEventType(bool input, UInt32 id, UInt32* type, bool cached) {
    if (!input) {
        if (id != 0) return kParamError;
        UInt8 fdf = 0;
        if (OSStatus status = m_registers.Get(kTxFDF, &fdf, cached); status != noErr) return status;
        *type = CMetaTransporter::DecodeEventType(fdf);
        return noErr;
    }
    if (id >= kRxStreams) return kParamError;
    // MIDI streams have no FDF register to read here, so their event type is fixed at 0, the one
    // value SetEventType accepts for them.
    if (IsMIDIRx(id)) {
        *type = 0;
        return noErr;
    }
    UInt32 fifo = 0;
    if (OSStatus status = AudioStreamFifo(id, &fifo); status != noErr) return status;
    return RxAudioFifoGetEventType(fifo, type, cached);
}

// Writes both halves of the transmit FDF at once. A caller that changes one half must pass the
// present value of the other, or that value is lost.
OSStatus CHB7::SetTxFDF(UInt32 sfc, UInt32 eventType) { return m_registers.Set(kTxFDF, CMetaTransporter::EncodeFDF(sfc, eventType)); }

// The transmit branch has no id check of its own: GetSFC refuses any id but 0 before the register
// is written. On the receive side the FIFO is changed, so the new type applies to every stream the
// table points at it.
OSStatus CHB7::SetEventType(bool input, UInt32 id, UInt32 type) {
    if (!input) {
        UInt32 sfc = 0;
        if (OSStatus status = GetSFC(false, id, &sfc, true); status != noErr) return status;
        return SetTxFDF(sfc, type);
    }
    if (id >= kRxStreams) return kParamError;
    if (IsMIDIRx(id)) return type == 0 ? noErr : kParamError;
    UInt32 fifo = 0;
    if (OSStatus status = AudioStreamFifo(id, &fifo); status != noErr) return status;
    return RxAudioFifoSetEventType(fifo, type);
}

OSStatus CHB7::GetSFC(bool input, UInt32 id, UInt32* sfc, bool cached) {
    if (!input) {
        if (id != 0) return kParamError;
        UInt8 fdf = 0;
        if (OSStatus status = m_registers.Get(kTxFDF, &fdf, cached); status != noErr) return status;
        *sfc = CMetaTransporter::DecodeSFC(fdf);
        return noErr;
    }
    if (id >= kRxStreams) return kParamError;
    // The rate of a MIDI stream is a constant and not a register value; SetSFC accepts the same
    // single rate for it.
    if (IsMIDIRx(id)) {
        *sfc = kBaseRate;
        return noErr;
    }
    UInt32 fifo = 0;
    if (OSStatus status = AudioStreamFifo(id, &fifo); status != noErr) return status;
    return RxAudioFifoGetSFC(fifo, sfc, cached);
}

OSStatus CHB7::SetSFC(bool input, UInt32 id, UInt32 sfc) {
    // With LQ6 chips the HB7 runs at the base rate only; the chips carry the higher rates.
    if (m_owner->GetNumLQ6() > 0 && sfc != kBaseRate) return kParamError;
    // As in SetEventType, the read of the other half also checks the id, and its cached value goes
    // back into the register with the new rate.
    if (!input) {
        UInt32 type = 0;
        if (OSStatus status = GetEventType(false, id, &type, true); status != noErr) return status;
        return SetTxFDF(sfc, type);
    }
    if (id >= kRxStreams) return kParamError;
    if (IsMIDIRx(id)) return sfc == kBaseRate ? noErr : kParamError;
    UInt32 fifo = 0;
    if (OSStatus status = AudioStreamFifo(id, &fifo); status != noErr) return status;
    return RxAudioFifoSetSFC(fifo, sfc);
}

// The transmit stream can carry both types, while a receive stream carries exactly one sequence of
// its own type. An unknown type is not an error and gives 0.
OSStatus CHB7::GetMaxSequences(bool input, UInt32 id, UInt32 seqType, UInt32* max) {
    if (!input) {
        if (id != 0) return kParamError;
        *max = seqType == kAudio ? kTxAudioSequences : seqType == kMIDI ? kTxMIDISequences : 0;
        return noErr;
    }
    if (id >= kRxStreams) return kParamError;
    *max = seqType == (IsMIDIRx(id) ? kMIDI : kAudio) ? 1 : 0;
    return noErr;
}

// The rate has no influence on the HB7's limits and is ignored.
OSStatus CHB7::GetMaxSequences(bool input, UInt32 id, UInt32 seqType, UInt32, UInt32* max) {
    return GetMaxSequences(input, id, seqType, max);
}

// Receive counts cannot vary, so the maximum is also the current count and cached plays no part.
// The transmit counts are register fields of four bits for audio and two bits for MIDI.
OSStatus CHB7::GetNumSequences(bool input, UInt32 id, UInt32 seqType, UInt32* count, bool cached) {
    if (input) return GetMaxSequences(true, id, seqType, count);
    if (id != 0) return kParamError;
    if (seqType == kAudio) return m_registers.GetField(kTxAudioCount, 0x0F, 0, count, cached);
    if (seqType == kMIDI) return m_registers.GetField(kTxMIDICount, 0x03, 0, count, cached);
    *count = 0;
    return noErr;
}

// The data-block size of the transmitted packets is the sum of both counts, so it follows each count change.
OSStatus CHB7::SetNumSequences(bool input, UInt32 id, UInt32 seqType, UInt32 count) {
    if (input) {
        // A receive count can only be confirmed: an audio stream accepts audio 1 and MIDI 0, and a
        // MIDI stream the reverse.
        if (id >= kRxStreams || count > 1) return kParamError;
        const UInt32 own = IsMIDIRx(id) ? kMIDI : kAudio;
        return count == (seqType == own ? 1u : 0u) ? noErr : kParamError;
    }
    if (id != 0) return kParamError;
    UInt32 other = 0;
    if (seqType == kAudio) {
        if (count > kTxAudioSequences) return kParamError;
        if (OSStatus status = m_registers.SetField(kTxAudioCount, 0x0F, 0, count); status != noErr) return status;
        if (OSStatus status = m_registers.GetField(kTxMIDICount, 0x03, 0, &other, true); status != noErr) return status;
    } else if (seqType == kMIDI) {
        if (count > kTxMIDISequences) return kParamError;
        if (OSStatus status = m_registers.SetField(kTxMIDICount, 0x03, 0, count); status != noErr) return status;
        if (OSStatus status = m_registers.GetField(kTxAudioCount, 0x0F, 0, &other, true); status != noErr) return status;
    } else {
        // An unknown type may be set to no sequences, which matches the 0 that GetNumSequences
        // reports for it.
        return count == 0 ? noErr : kParamError;
    }
    // With 8 audio sequences just set and 1 MIDI sequence in the cache, 9 is written. Leaving this
    // out would make the packet size disagree with the counts.
    return m_registers.Set(kTxDataBlockSize, static_cast<UInt8>(count + other));
}

OSStatus CHB7::GetMaxSequenceNumber(bool input, UInt32 id, UInt32 seqType, UInt32* max) {
    if (input) {
        if (id >= kRxStreams) return kParamError;
        *max = kMaxRxSequenceNumber;
        return noErr;
    }
    if (id != 0) return kParamError;
    // Transmit audio takes the first positions, so the highest audio number is one below the
    // limit. Without LQ6 chips a MIDI sequence can follow a full set of audio, which puts its
    // highest number at kTxAudioSequences itself.
    if (seqType == kAudio) *max = kTxAudioSequences - 1;
    else if (seqType == kMIDI) *max = m_owner->GetNumLQ6() > 0 ? 0 : kTxAudioSequences;
    else return kParamError;
    return noErr;
}

// --- Sequences ---

OSStatus CHB7::CheckSequence(bool input, UInt32 id, UInt32 seqType, UInt32 seq) {
    // The current count decides, not the maximum. With a count of 0 every index is refused, and
    // since unknown types count 0, callers that get past this check have audio or MIDI.
    UInt32 count = 0;
    if (OSStatus status = GetNumSequences(input, id, seqType, &count, true); status != noErr) return status;
    return seq < count ? noErr : kParamError;
}

OSStatus CHB7::GetSequenceDataType(bool input, UInt32 id, UInt32 seqType, UInt32 seq, UInt32* type, bool cached) {
    if (OSStatus status = CheckSequence(input, id, seqType, seq); status != noErr) return status;
    if (seqType == kMIDI) {
        *type = kMIDIDataType;
        return noErr;
    }
    if (!input) {
        // One label register serves all transmitted audio sequences, so the answer is the same for
        // each valid seq.
        UInt8 label = 0;
        if (OSStatus status = m_registers.Get(kTxLabel, &label, cached); status != noErr) return status;
        *type = CHB7Transporter::DecodeLabel(label);
        return noErr;
    }
    UInt32 fifo = 0;
    if (OSStatus status = AudioStreamFifo(id, &fifo); status != noErr) return status;
    return RxAudioFifoGetSequenceDataType(fifo, type, cached);
}

OSStatus CHB7::SetSequenceDataType(bool input, UInt32 id, UInt32 seqType, UInt32 seq, UInt32 type) {
    if (OSStatus status = CheckSequence(input, id, seqType, seq); status != noErr) return status;
    if (seqType == kMIDI) return type == kMIDIDataType ? noErr : kParamError;
    // seq has only been checked, not used to choose a register: setting the type for one
    // transmitted audio sequence sets it for all of them.
    if (!input) return m_registers.Set(kTxLabel, static_cast<UInt8>(type));
    UInt32 fifo = 0;
    if (OSStatus status = AudioStreamFifo(id, &fifo); status != noErr) return status;
    return RxAudioFifoSetSequenceDataType(fifo, type);
}

OSStatus CHB7::GetSequenceNumber(bool input, UInt32 id, UInt32 seqType, UInt32 seq, UInt32* number, bool cached) {
    if (OSStatus status = CheckSequence(input, id, seqType, seq); status != noErr) return status;
    if (!input) {
        UInt32 audio = 0;
        // MIDI sequences follow the audio ones in a data block. With 6 audio sequences, MIDI
        // sequence 0 has number 6, and the number moves whenever the audio count changes.
        if (seqType == kMIDI)
            if (OSStatus status = GetNumSequences(false, 0, kAudio, &audio, true); status != noErr) return status;
        *number = seq + audio;
        return noErr;
    }
    if (IsMIDIRx(id)) return RxMIDIFifoGetSequenceNumber(id, number, cached);
    UInt32 fifo = 0;
    if (OSStatus status = AudioStreamFifo(id, &fifo); status != noErr) return status;
    return RxAudioFifoGetSequenceNumber(fifo, number, cached);
}

OSStatus CHB7::SetSequenceNumber(bool input, UInt32 id, UInt32 seqType, UInt32 seq, UInt32 number) {
    if (OSStatus status = CheckSequence(input, id, seqType, seq); status != noErr) return status;
    if (!input) {
        // Transmit positions follow from the counts and cannot be moved, so a write succeeds only
        // if it names the position the sequence already has.
        UInt32 fixed = 0;
        if (OSStatus status = GetSequenceNumber(false, id, seqType, seq, &fixed, true); status != noErr) return status;
        return number == fixed ? noErr : kParamError;
    }
    if (IsMIDIRx(id)) return RxMIDIFifoSetSequenceNumber(id, number);
    // Audio is passed on by stream and not by FIFO, since a FIFO may serve other streams as well.
    return SetRxAudioSequenceNumber(id - kFirstAudioRxStream, number);
}

// Only transmitted MIDI sequences are divided into several subsequences; every other existing
// sequence has exactly one, with index 0.
OSStatus CHB7::GetMaxSubsequences(bool input, UInt32 id, UInt32 seqType, UInt32 seq, UInt32* max) {
    if (OSStatus status = CheckSequence(input, id, seqType, seq); status != noErr) return status;
    *max = !input && seqType == kMIDI ? kTxMIDISubsequences : 1;
    return noErr;
}

OSStatus CHB7::GetNumSubsequences(bool input, UInt32 id, UInt32 seqType, UInt32 seq, UInt32* count) {
    return GetMaxSubsequences(input, id, seqType, seq, count);
}

OSStatus CHB7::SetNumSubsequences(bool input, UInt32 id, UInt32 seqType, UInt32 seq, UInt32 count) {
    UInt32 fixed = 0;
    if (OSStatus status = GetMaxSubsequences(input, id, seqType, seq, &fixed); status != noErr) return status;
    // The number of subsequences is fixed. A different count gives kNotSupported, while a sequence
    // that does not exist has already given kParamError.
    return count == fixed ? noErr : kNotSupported;
}

OSStatus CHB7::GetSubsequenceNumber(bool input, UInt32 id, UInt32 seqType, UInt32 seq, UInt32 sub, UInt32* number,
                                    bool cached) {
    UInt32 max = 0;
    if (OSStatus status = GetMaxSubsequences(input, id, seqType, seq, &max); status != noErr) return status;
    if (sub >= max) return kParamError;
    // Transmitted subsequences are numbered by their index, and a receive audio sequence has
    // number 0. Only receive MIDI has a choice, kept in the low three bits of the FIFO's control
    // register.
    if (!input) {
        *number = sub;
        return noErr;
    }
    if (!IsMIDIRx(id)) {
        *number = 0;
        return noErr;
    }
    return m_registers.GetField(kMIDIFifoControl + kFifoStride * id, 0x07, 0, number, cached);
}

OSStatus CHB7::SetSubsequenceNumber(bool input, UInt32 id, UInt32 seqType, UInt32 seq, UInt32 sub, UInt32 number) {
    UInt32 max = 0;
    if (OSStatus status = GetMaxSubsequences(input, id, seqType, seq, &max); status != noErr) return status;
    if (sub >= max) return kParamError;
    if (!input) return number == sub ? noErr : kParamError;
    if (!IsMIDIRx(id)) return number == 0 ? noErr : kParamError;
    // The field is three bits wide, so 0 to 7 fit.
    if (number > 7) return kParamError;
    // Only the field is written, because the same control register is also handed to
    // SetRxFifoChannel when the FIFO's channel changes.
    return m_registers.SetField(kMIDIFifoControl + kFifoStride * id, 0x07, 0, number);
}

// --- Lists ---

OSStatus CHB7::GetSequenceTypeList(bool input, UInt32 id, std::vector<UInt32>& types) {
    // Receive ids are checked against the number of streams, while for transmit any id but 0 is
    // refused.
    if (input ? id >= kRxStreams : id != 0) return kParamError;
    if (!input) types = {kAudio, kMIDI};
    else types = {IsMIDIRx(id) ? kMIDI : kAudio};
    return noErr;
}

OSStatus CHB7::GetSequenceDataTypeList(bool input, UInt32 id, UInt32 seqType, UInt32 seq, std::vector<UInt32>& types) {
    if (OSStatus status = CheckSequence(input, id, seqType, seq); status != noErr) return status;
    if (seqType == kMIDI) types = {kMIDIDataType};
    else types = {0x00, 0x40};
    return noErr;
}

OSStatus CHB7::GetSFCList(bool input, UInt32 id, std::vector<UInt32>& rates) {
    if (input ? id >= kRxStreams : id != 0) return kParamError;
    // With LQ6 chips the list shrinks to the one rate that SetSFC accepts in that case.
    if (m_owner->GetNumLQ6() > 0) rates = {kBaseRate};
    else rates = {44100, kBaseRate};
    return noErr;
}

OSStatus CHB7::GetEventTypeList(bool input, UInt32 id, std::vector<UInt32>& types) {
    if (input ? id >= kRxStreams : id != 0) return kParamError;
    types = {0};
    return noErr;
}

// --- Receive FIFOs ---

OSStatus CHB7::GetRxAudioOutFifoTable(UInt32* table) {
    // Stops at the first failing read; the entries before it have already been stored in the
    // caller's table, which must have room for kAudioFifos values.
    for (UInt32 s = 0; s < kAudioFifos; ++s)
        if (OSStatus status = GetRxAudioOutFifoNumber(s, &table[s]); status != noErr) return status;
    return noErr;
}

OSStatus CHB7::GetRxAudioOutFifoNumber(UInt32 stream, UInt32* fifo) {
    if (stream >= kAudioFifos) return kParamError;
    // Always read from the cache, so looking up a stream's FIFO does not depend on the caller's
    // cached flag.
    return m_registers.GetField(OutFifoReg(stream), 0x07, OutFifoShift(stream), fifo, true);
}

// Changing an entry moves the stream to another FIFO, and with it the channel, rate, event type,
// label and sequence number that the stream reports. The neighbour in the other half of the
// register keeps its entry.
OSStatus CHB7::SetRxAudioOutFifoNumber(UInt32 stream, UInt32 fifo) {
    if (stream >= kAudioFifos || fifo >= kAudioFifos) return kParamError;
    return m_registers.SetField(OutFifoReg(stream), 0x07, OutFifoShift(stream), fifo);
}

// Counts the table entries that name this FIFO. A result above 1 means that a change to the FIFO
// reaches more than one stream; an entry that cannot be read is not counted.
UInt32 CHB7::RxAudioFifoGetNumClients(UInt32 fifo) {
    UInt32 clients = 0;
    for (UInt32 s = 0; s < kAudioFifos; ++s) {
        UInt32 entry = 0;
        if (GetRxAudioOutFifoNumber(s, &entry) == noErr && entry == fifo) ++clients;
    }
    return clients;
}

// Finds the lowest FIFO set to this channel and sequence, whether or not a stream uses it. FIFOs
// that cannot be read are passed over, and kNoFifo means no match.
UInt32 CHB7::RxAudioFifoFindBySequence(UInt32 channel, UInt32 sequence) {
    for (UInt32 f = 0; f < kAudioFifos; ++f) {
        UInt32 c = 0, n = 0;
        if (RxAudioFifoGetIsochChannel(f, &c, true) != noErr || RxAudioFifoGetSequenceNumber(f, &n, true) != noErr)
            continue;
        if (c == channel && n == sequence) return f;
    }
    return kNoFifo;
}

// A FIFO is free when no table entry names it, whatever its registers hold. If the table gives
// each stream its own FIFO, none is free and the result is kNoFifo.
UInt32 CHB7::RxAudioFifoFindAvailable() {
    for (UInt32 f = 0; f < kAudioFifos; ++f)
        if (RxAudioFifoGetNumClients(f) == 0) return f;
    return kNoFifo;
}

OSStatus CHB7::RxAudioFifoGetIsochChannel(UInt32 fifo, UInt32* channel, bool cached) {
    if (fifo >= kAudioFifos) return kParamError;
    return RxFifoGetIsochChannel(AudioFifoReg(kAudioFifoChannel, fifo), channel, cached);
}

OSStatus CHB7::RxAudioFifoSetIsochChannel(UInt32 fifo, UInt32 channel) {
    if (fifo >= kAudioFifos) return kParamError;
    return RxFifoSetIsochChannel(AudioFifoReg(kAudioFifoChannel, fifo), AudioFifoReg(kAudioFifoControl, fifo), channel);
}

OSStatus CHB7::RxAudioFifoGetEventType(UInt32 fifo, UInt32* type, bool cached) {
    if (fifo >= kAudioFifos) return kParamError;
    UInt8 fdf = 0;
    if (OSStatus status = m_registers.Get(AudioFifoReg(kAudioFifoFDF, fifo), &fdf, cached); status != noErr) return status;
    *type = CMetaTransporter::DecodeEventType(fdf);
    return noErr;
}

OSStatus CHB7::RxAudioFifoGetSFC(UInt32 fifo, UInt32* sfc, bool cached) {
    if (fifo >= kAudioFifos) return kParamError;
    UInt8 fdf = 0;
    if (OSStatus status = m_registers.Get(AudioFifoReg(kAudioFifoFDF, fifo), &fdf, cached); status != noErr) return status;
    *sfc = CMetaTransporter::DecodeSFC(fdf);
    return noErr;
}

// One half of a FIFO's FDF changes; the other half is kept from the cache.
OSStatus CHB7::SetFifoFDF(UInt32 fifo, bool rate, UInt32 value) {
    if (fifo >= kAudioFifos) return kParamError;
    UInt32 sfc = 0, type = 0;
    // Both halves are read first and one is then replaced: setting 44100 on a FIFO with 48000 and
    // event type 0 encodes 44100 with 0. A failed read leaves the register untouched.
    if (OSStatus status = RxAudioFifoGetSFC(fifo, &sfc, true); status != noErr) return status;
    if (OSStatus status = RxAudioFifoGetEventType(fifo, &type, true); status != noErr) return status;
    (rate ? sfc : type) = value;
    return m_registers.Set(AudioFifoReg(kAudioFifoFDF, fifo), CMetaTransporter::EncodeFDF(sfc, type));
}

// The flag chooses the half to replace, false for the event type and true for the rate.
OSStatus CHB7::RxAudioFifoSetEventType(UInt32 fifo, UInt32 type) { return SetFifoFDF(fifo, false, type); }
OSStatus CHB7::RxAudioFifoSetSFC(UInt32 fifo, UInt32 sfc) { return SetFifoFDF(fifo, true, sfc); }

OSStatus CHB7::RxAudioFifoGetSequenceDataType(UInt32 fifo, UInt32* type, bool cached) {
    if (fifo >= kAudioFifos) return kParamError;
    UInt8 label = 0;
    if (OSStatus status = m_registers.Get(AudioFifoReg(kAudioFifoLabel, fifo), &label, cached); status != noErr)
        return status;
    *type = CHB7Transporter::DecodeLabel(label);
    return noErr;
}

OSStatus CHB7::RxAudioFifoSetSequenceDataType(UInt32 fifo, UInt32 type) {
    if (fifo >= kAudioFifos) return kParamError;
    // The type is stored as the label byte itself, so only its low eight bits count; reading goes
    // back through DecodeLabel.
    return m_registers.Set(AudioFifoReg(kAudioFifoLabel, fifo), static_cast<UInt8>(type));
}

OSStatus CHB7::RxAudioFifoGetSequenceNumber(UInt32 fifo, UInt32* number, bool cached) {
    if (fifo >= kAudioFifos) return kParamError;
    return RxFifoGetSequenceNumber(AudioFifoReg(kAudioFifoSequence, fifo), number, cached);
}

OSStatus CHB7::RxAudioFifoSetSequenceNumber(UInt32 fifo, UInt32 number) {
    if (fifo >= kAudioFifos) return kParamError;
    return RxFifoSetSequenceNumber(AudioFifoReg(kAudioFifoSequence, fifo), number);
}

OSStatus CHB7::RxMIDIFifoGetIsochChannel(UInt32 fifo, UInt32* channel, bool cached) {
    if (fifo >= kMIDIFifos) return kParamError;
    return RxFifoGetIsochChannel(AudioFifoReg(kMIDIFifoChannel, fifo), channel, cached);
}

OSStatus CHB7::RxMIDIFifoSetIsochChannel(UInt32 fifo, UInt32 channel) {
    if (fifo >= kMIDIFifos) return kParamError;
    // The control register goes along with the channel register because SetRxFifoChannel needs
    // both to change a channel. Audio FIFOs take the same route with their own pair.
    return RxFifoSetIsochChannel(AudioFifoReg(kMIDIFifoChannel, fifo), AudioFifoReg(kMIDIFifoControl, fifo), channel);
}

OSStatus CHB7::RxMIDIFifoGetSequenceNumber(UInt32 fifo, UInt32* number, bool cached) {
    if (fifo >= kMIDIFifos) return kParamError;
    return RxFifoGetSequenceNumber(AudioFifoReg(kMIDIFifoSequence, fifo), number, cached);
}

OSStatus CHB7::RxMIDIFifoSetSequenceNumber(UInt32 fifo, UInt32 number) {
    if (fifo >= kMIDIFifos) return kParamError;
    return RxFifoSetSequenceNumber(AudioFifoReg(kMIDIFifoSequence, fifo), number);
}

OSStatus CHB7::RxFifoGetIsochChannel(UInt32 reg, UInt32* channel, bool cached) {
    return m_registers.GetChannel(reg, channel, cached);
}

OSStatus CHB7::RxFifoSetIsochChannel(UInt32 channelReg, UInt32 controlReg, UInt32 channel) {
    return SetRxFifoChannel(m_registers, m_owner, channelReg, controlReg, channel);
}

OSStatus CHB7::RxFifoGetSequenceNumber(UInt32 reg, UInt32* number, bool cached) {
    return m_registers.GetField(reg, kSequenceMask, 0, number, cached);
}

OSStatus CHB7::RxFifoSetSequenceNumber(UInt32 reg, UInt32 number) {
    // Seven bits are kept, which covers 0 to kMaxRxSequenceNumber: 127 is stored unchanged, while
    // 130 would be stored as 2.
    return m_registers.Set(reg, static_cast<UInt8>(number & kSequenceMask));
}
