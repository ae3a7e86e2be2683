// CLQ6: stream, sequence and list operations, and the receive FIFOs behind the receive streams.
#include "CHB7Transporter.h"
#include "CLQ6.h"
#include "CMetaTransporter.h"
#include "HB7Status.h"
#include "LQ6RegisterMap.h"

using namespace hb7;
using namespace lq6::reg;

namespace {

// The only sequence type with a non-zero count on this chip; for the others the counts come out as
// 0 and sequence checks fail.
constexpr UInt32 kAudio = 0;
// The limit itself still counts as a base rate: 48000 is not high, 88200 is.
constexpr UInt32 kBaseRate = 48000;
// A bit of kTxEnable, while the receive bit below belongs to kRxEnable; the two positions are not
// interchangeable.
constexpr UInt8 kTxHighRateBit = 3;
constexpr UInt8 kRxHighRateBit = 6;

// Each FIFO has its own copy of a register, kFifoStride apart, so FIFO 3's copy is at base + 3 *
// kFifoStride. The index is not checked here; callers compare it with kFifos first.
UInt32 FifoReg(UInt32 base, UInt32 fifo) { return base + kFifoStride * fifo; }
bool IsHighRate(UInt32 sfc) { return sfc > kBaseRate; }

}  // namespace

// Besides the lookup this is the range check of a receive stream id: an id of kRxStreams or more
// comes back as kParamError, and the receive branches below rely on that.
OSStatus CLQ6::StreamFifo(UInt32 id, UInt32* fifo) { return GetRxAudioOutFifoNumber(id, fifo); }

OSStatus CLQ6::GetIsochChannel(bool input, UInt32 id, UInt32* channel, bool cached) {
    if (!input) {
        if (id != 0) return kParamError;
        // Only the six channel bits are returned, so a register of 0x45 reads as channel 5. The
        // receive branch differs: it can also answer kNoIsochChannel.
        return m_registers.GetField(kTxChannel, kChannelMask, 0, channel, cached);
    }
    UInt32 fifo = 0;
    if (OSStatus status = StreamFifo(id, &fifo); status != noErr) return status;
    return RxAudioFifoGetIsochChannel(fifo, channel, cached);
}

OSStatus CLQ6::SetIsochChannel(bool input, UInt32 id, UInt32 channel) {
    if (!input) {
        // Channels 0-63 are taken, and channel 5 is stored as 0x45. A larger value is refused
        // before the encoding could cut it down to six bits.
        if (id != 0 || channel > kChannelMask) return kParamError;
        return m_registers.Set(kTxChannel, EncodeChannel(channel));
    }
    // This path does not pass through StreamFifo, so the id needs its own check. The change is
    // then made by stream rather than by FIFO, because other streams may share the FIFO.
    if (id >= kRxStreams) return kParamError;
    return SetRxAudioIsochChannel(id, channel);
}

OSStatus CLQ6::GetEventType(bool input, UInt32 id, UInt32* type, bool cached) {
    if (!input) {
        if (id != 0) return kParamError;
        // Event type and sample rate share this one FDF byte; GetSFC decodes the other half of the
        // same register.
        UInt8 fdf = 0;
        if (OSStatus status = m_registers.Get(kTxFDF, &fdf, cached); status != noErr) return status;
        *type = CMetaTransporter::DecodeEventType(fdf);
        return noErr;
    }
    UInt32 fifo = 0;
    if (OSStatus status = StreamFifo(id, &fifo); status != noErr) return status;
    return RxAudioFifoGetEventType(fifo, type, cached);
}

OSStatus CLQ6::GetSFC(bool input, UInt32 id, UInt32* sfc, bool cached) {
    if (!input) {
        if (id != 0) return kParamError;
        UInt8 fdf = 0;
        if (OSStatus status = m_registers.Get(kTxFDF, &fdf, cached); status != noErr) return status;
        *sfc = CMetaTransporter::DecodeSFC(fdf);
        return noErr;
    }
    UInt32 fifo = 0;
    if (OSStatus status = StreamFifo(id, &fifo); status != noErr) return status;
    return RxAudioFifoGetSFC(fifo, sfc, cached);
}

OSStatus CLQ6::SetEventType(bool input, UInt32 id, UInt32 type) {
    if (!input) {
        UInt32 sfc = 0;
        // The FDF byte can only be written whole, so the cached rate is read first and encoded
        // again with the new type. GetSFC also refuses a transmit id other than 0.
        if (OSStatus status = GetSFC(false, id, &sfc, true); status != noErr) return status;
        return m_registers.Set(kTxFDF, CMetaTransporter::EncodeFDF(sfc, type));
    }
    UInt32 fifo = 0;
    if (OSStatus status = StreamFifo(id, &fifo); status != noErr) return status;
    // This writes to the FIFO, so every stream that the table maps to it gets the new type as
    // well.
    return RxAudioFifoSetEventType(fifo, type);
}

OSStatus CLQ6::SetHighRateBit(UInt32 reg, UInt8 bit, bool high) {
    // The comparison uses the cached enable register, so an unchanged rate class, such as 44100 to
    // 48000, costs no bus write.
    bool current = false;
    if (OSStatus status = m_registers.GetFlag(reg, bit, &current, true); status != noErr) return status;
    return current == high ? noErr : m_registers.SetFlag(reg, bit, high);
}

OSStatus CLQ6::SetSFC(bool input, UInt32 id, UInt32 sfc) {
    if (!input) {
        UInt32 type = 0;
        // Mirror of SetEventType: the cached event type is kept and encoded with the new rate, and
        // a bad transmit id fails here before anything is written.
        if (OSStatus status = GetEventType(false, id, &type, true); status != noErr) return status;
        if (OSStatus status = m_registers.Set(kTxFDF, CMetaTransporter::EncodeFDF(sfc, type)); status != noErr)
            return status;
        // The FDF byte tells the rate, while this bit tells the chip's rate class: 96000 sets it,
        // 48000 clears it. It is written second, so a failed FDF write leaves it alone.
        return SetHighRateBit(kTxEnable, kTxHighRateBit, IsHighRate(sfc));
    }
    UInt32 fifo = 0;
    if (OSStatus status = StreamFifo(id, &fifo); status != noErr) return status;
    if (OSStatus status = RxAudioFifoSetSFC(fifo, sfc); status != noErr) return status;
    // There is one receive bit for the whole chip, not one per FIFO, so the stream set last
    // decides it for all receive streams.
    return SetHighRateBit(kRxEnable, kRxHighRateBit, IsHighRate(sfc));
}

// Works from the given rate without touching registers. A receive stream carries one audio
// sequence, or none at a high rate when its id is kHighRateFifos or more: stream 20 gives 1 at
// 48000 and 0 at 96000. The id is not range-checked here.
OSStatus CLQ6::GetMaxSequences(bool input, UInt32 id, UInt32 seqType, UInt32 sfc, UInt32* max) {
    if (seqType != kAudio) *max = 0;
    else if (!input) *max = IsHighRate(sfc) ? kTxSequencesHighRate : kTxSequences;
    else *max = !IsHighRate(sfc) || id < kHighRateFifos ? 1 : 0;
    return noErr;
}

OSStatus CLQ6::GetMaxSequences(bool input, UInt32 id, UInt32 seqType, UInt32* max) {
    UInt32 sfc = 0;
    // Takes the stream's current rate from the cache; this lookup also rejects invalid ids, which
    // the overload above does not do.
    if (OSStatus status = GetSFC(input, id, &sfc, true); status != noErr) return status;
    return GetMaxSequences(input, id, seqType, sfc, max);
}

OSStatus CLQ6::GetNumSequences(bool input, UInt32 id, UInt32 seqType, UInt32* count, bool cached) {
    if (!input) {
        if (id != 0) return kParamError;
        if (seqType != kAudio) {
            *count = 0;
            return noErr;
        }
        // Six bits are needed because the count itself is stored, not count - 1: 32 is 0x20 and
        // would not fit in five.
        return m_registers.GetField(kTxAudioCount, 0x3F, 0, count, cached);
    }
    // Receive streams have no count register. Their count is the maximum at the present rate, so
    // it changes when SetSFC crosses 48000.
    UInt32 sfc = 0;
    if (OSStatus status = GetSFC(true, id, &sfc, cached); status != noErr) return status;
    return GetMaxSequences(true, id, seqType, sfc, count);
}

OSStatus CLQ6::SetNumSequences(bool input, UInt32 id, UInt32 seqType, UInt32 count) {
    if (input && id >= kRxStreams) return kParamError;
    UInt32 max = 0;
    if (OSStatus status = GetMaxSequences(input, id, seqType, &max); status != noErr) return status;
    if (input) {
        if (count > max) return kParamError;
        // A receive count cannot be changed, so nothing is written: the call only confirms 1 for
        // audio or 0 for another type. For a stream that has no sequence at a high rate, the check
        // above already refuses 1.
        return count == (seqType == kAudio ? 1u : 0u) ? noErr : kParamError;
    }
    if (seqType != kAudio) return count == 0 ? noErr : kParamError;
    if (count > max) return kParamError;
    // The sequence count and the data block size must agree: 8 sequences give a block size of 8.
    // If the count cannot be written, the block size is left as it was.
    if (OSStatus status = m_registers.SetField(kTxAudioCount, 0x3F, 0, count); status != noErr) return status;
    return m_registers.Set(kTxDataBlockSize, static_cast<UInt8>(count));
}

// Numbers start at 0, so the transmit limit is one less than the sequence total. It does not
// depend on the rate, unlike GetMaxSequences.
OSStatus CLQ6::GetMaxSequenceNumber(bool input, UInt32, UInt32 seqType, UInt32* max) {
    if (input) {
        *max = kMaxRxSequenceNumber;
        return noErr;
    }
    if (seqType != kAudio) return kParamError;
    *max = kTxSequences - 1;
    return noErr;
}

// --- Sequences ---

OSStatus CLQ6::CheckSequence(bool input, UInt32 id, UInt32 seqType, UInt32 seq) {
    // The cached count does all the checking: a bad id fails in the lookup, and a type other than
    // audio has count 0, so no seq passes. With 8 transmit sequences, 0-7 pass and 8 is refused.
    UInt32 count = 0;
    if (OSStatus status = GetNumSequences(input, id, seqType, &count, true); status != noErr) return status;
    return seq < count ? noErr : kParamError;
}

OSStatus CLQ6::GetSequenceDataType(bool input, UInt32 id, UInt32 seqType, UInt32 seq, UInt32* type, bool cached) {
    if (OSStatus status = CheckSequence(input, id, seqType, seq); status != noErr) return status;
    if (!input) {
        // One label register serves all transmit sequences, so seq matters only for the check
        // above and each sequence reports the same type.
        UInt8 label = 0;
        if (OSStatus status = m_registers.Get(kTxLabel, &label, cached); status != noErr) return status;
        *type = CHB7Transporter::DecodeLabel(label);
        return noErr;
    }
    UInt32 fifo = 0;
    if (OSStatus status = StreamFifo(id, &fifo); status != noErr) return status;
    return RxAudioFifoGetSequenceDataType(fifo, type, cached);
}

OSStatus CLQ6::SetSequenceDataType(bool input, UInt32 id, UInt32 seqType, UInt32 seq, UInt32 type) {
    if (OSStatus status = CheckSequence(input, id, seqType, seq); status != noErr) return status;
    // Setting the type of one transmit sequence therefore changes it for all of them.
    if (!input) return m_registers.Set(kTxLabel, static_cast<UInt8>(type));
    UInt32 fifo = 0;
    if (OSStatus status = StreamFifo(id, &fifo); status != noErr) return status;
    return RxAudioFifoSetSequenceDataType(fifo, type);
}

OSStatus CLQ6::GetSequenceNumber(bool input, UInt32 id, UInt32 seqType, UInt32 seq, UInt32* number, bool cached) {
    if (OSStatus status = CheckSequence(input, id, seqType, seq); status != noErr) return status;
    // Transmit sequences are numbered by position and have no register for it, which is why
    // SetSequenceNumber accepts only number == seq.
    if (!input) {
        *number = seq;
        return noErr;
    }
    UInt32 fifo = 0;
    if (OSStatus status = StreamFifo(id, &fifo); status != noErr) return status;
    return RxAudioFifoGetSequenceNumber(fifo, number, cached);
}

OSStatus CLQ6::SetSequenceNumber(bool input, UInt32 id, UInt32 seqType, UInt32 seq, UInt32 number) {
    if (OSStatus status = CheckSequence(input, id, seqType, seq); status != noErr) return status;
    if (!input) return number == seq ? noErr : kParamError;
    // Passed on by stream, not by FIFO, for the same reason as in SetIsochChannel: the FIFO may
    // have other clients.
    return SetRxAudioSequenceNumber(id, number);
}

OSStatus CLQ6::GetMaxSubsequences(bool input, UInt32 id, UInt32 seqType, UInt32 seq, UInt32* max) {
    // Every sequence that exists has exactly one subsequence, numbered 0. The subsequence setters
    // below only confirm those values and write nothing.
    if (OSStatus status = CheckSequence(input, id, seqType, seq); status != noErr) return status;
    *max = 1;
    return noErr;
}

OSStatus CLQ6::GetNumSubsequences(bool input, UInt32 id, UInt32 seqType, UInt32 seq, UInt32* count) {
    return GetMaxSubsequences(input, id, seqType, seq, count);
}

OSStatus CLQ6::SetNumSubsequences(bool input, UInt32 id, UInt32 seqType, UInt32 seq, UInt32 count) {
    if (OSStatus status = CheckSequence(input, id, seqType, seq); status != noErr) return status;
    return count == 1 ? noErr : kParamError;
}

OSStatus CLQ6::GetSubsequenceNumber(bool input, UInt32 id, UInt32 seqType, UInt32 seq, UInt32 sub, UInt32* number,
                                    bool) {
    if (OSStatus status = CheckSequence(input, id, seqType, seq); status != noErr) return status;
    if (sub != 0) return kParamError;
    *number = 0;
    return noErr;
}

OSStatus CLQ6::SetSubsequenceNumber(bool input, UInt32 id, UInt32 seqType, UInt32 seq, UInt32 sub, UInt32 number) {
    if (OSStatus status = CheckSequence(input, id, seqType, seq); status != noErr) return status;
    return sub == 0 && number == 0 ? noErr : kParamError;
}

// --- Lists ---

OSStatus CLQ6::GetSequenceTypeList(bool, UInt32, std::vector<UInt32>& types) {
    types = {kAudio};
    return noErr;
}

OSStatus CLQ6::GetSequenceDataTypeList(bool input, UInt32 id, UInt32 seqType, UInt32 seq, std::vector<UInt32>& types) {
    // The sequence must exist, but the answer is the same for both directions and all streams.
    if (OSStatus status = CheckSequence(input, id, seqType, seq); status != noErr) return status;
    types = {0x00, 0x40};
    return noErr;
}

OSStatus CLQ6::GetSFCList(bool, UInt32, std::vector<UInt32>& rates) {
    // The first two rates leave the high-rate bits clear and the last two set them; see SetSFC.
    rates = {44100, 48000, 88200, 96000};
    return noErr;
}

OSStatus CLQ6::GetEventTypeList(bool, UInt32, std::vector<UInt32>& types) {
    types = {0, 2};
    return noErr;
}

// --- Receive FIFOs ---

OSStatus CLQ6::GetRxAudioOutFifoTable(UInt32* table) {
    // The caller provides room for kRxStreams entries. A failure ends the loop, with the earlier
    // entries already filled in.
    for (UInt32 s = 0; s < kRxStreams; ++s)
        if (OSStatus status = GetRxAudioOutFifoNumber(s, &table[s]); status != noErr) return status;
    return noErr;
}

OSStatus CLQ6::GetRxAudioOutFifoNumber(UInt32 stream, UInt32* fifo) {
    if (stream >= kRxStreams) return kParamError;
    // Five bits select FIFO 0-31. The cache always answers, so the lookup costs no bus transfer,
    // but it is only as current as the last refresh or write.
    return m_registers.GetField(kOutFifoTable + stream, 0x1F, 0, fifo, true);
}

OSStatus CLQ6::SetRxAudioOutFifoNumber(UInt32 stream, UInt32 fifo) {
    if (stream >= kRxStreams || fifo >= kFifos) return kParamError;
    // Two streams given the same entry share that FIFO's channel, rate, event type, label and
    // sequence number. Only the table changes here; the FIFO's own registers stay as they are.
    return m_registers.Set(kOutFifoTable + stream, static_cast<UInt8>(fifo));
}

// Counts the streams whose table entry names this FIFO: 0 means it is free, 2 or more that it is
// shared.
UInt32 CLQ6::RxAudioFifoGetNumClients(UInt32 fifo) {
    UInt32 clients = 0;
    for (UInt32 s = 0; s < kRxStreams; ++s) {
        UInt32 entry = 0;
        if (GetRxAudioOutFifoNumber(s, &entry) == noErr && entry == fifo) ++clients;
    }
    return clients;
}

// Returns the lowest FIFO whose cached channel and sequence number both match. Clients are not
// considered, so a FIFO that no stream uses can also be found.
UInt32 CLQ6::RxAudioFifoFindBySequence(UInt32 channel, UInt32 sequence) {
    for (UInt32 f = 0; f < kFifos; ++f) {
        UInt32 c = 0, n = 0;
        if (RxAudioFifoGetIsochChannel(f, &c, true) != noErr || RxAudioFifoGetSequenceNumber(f, &n, true) != noErr)
            continue;
        if (c == channel && n == sequence) return f;
    }
    return kNoFifo;
}

// Takes the lowest FIFO without clients, at any rate. With as many streams as FIFOs, kNoFifo comes
// back only when each stream has a FIFO to itself.
UInt32 CLQ6::RxAudioFifoFindAvailable() {
    for (UInt32 f = 0; f < kFifos; ++f)
        if (RxAudioFifoGetNumClients(f) == 0) return f;
    return kNoFifo;
}

OSStatus CLQ6::RxAudioFifoGetIsochChannel(UInt32 fifo, UInt32* channel, bool cached) {
    if (fifo >= kFifos) return kParamError;
    return m_registers.GetChannel(FifoReg(kFifoChannel, fifo), channel, cached);
}

OSStatus CLQ6::RxAudioFifoSetIsochChannel(UInt32 fifo, UInt32 channel) {
    if (fifo >= kFifos) return kParamError;
    // The control register goes along because a channel change may also have to start or stop the
    // FIFO.
    return SetRxFifoChannel(m_registers, m_owner, FifoReg(kFifoChannel, fifo), FifoReg(kFifoControl, fifo), channel);
}

OSStatus CLQ6::RxAudioFifoGetEventType(UInt32 fifo, UInt32* type, bool cached) {
    if (fifo >= kFifos) return kParamError;
    UInt8 fdf = 0;
    if (OSStatus status = m_registers.Get(FifoReg(kFifoFDF, fifo), &fdf, cached); status != noErr) return status;
    *type = CMetaTransporter::DecodeEventType(fdf);
    return noErr;
}

OSStatus CLQ6::RxAudioFifoGetSFC(UInt32 fifo, UInt32* sfc, bool cached) {
    if (fifo >= kFifos) return kParamError;
    UInt8 fdf = 0;
    if (OSStatus status = m_registers.Get(FifoReg(kFifoFDF, fifo), &fdf, cached); status != noErr) return status;
    *sfc = CMetaTransporter::DecodeSFC(fdf);
    return noErr;
}

// Replaces one half of a FIFO's FDF byte: both halves are decoded from the cache, `rate` picks the
// one to overwrite, and the pair is encoded again. Setting type 2 on a FIFO at 48000 thus writes
// 48000 with type 2.
OSStatus CLQ6::SetFifoFDF(UInt32 fifo, bool rate, UInt32 value) {
    if (fifo >= kFifos) return kParamError;
    UInt32 sfc = 0, type = 0;
    if (OSStatus status = RxAudioFifoGetSFC(fifo, &sfc, true); status != noErr) return status;
    if (OSStatus status = RxAudioFifoGetEventType(fifo, &type, true); status != noErr) return status;
    (rate ? sfc : type) = value;
    return m_registers.Set(FifoReg(kFifoFDF, fifo), CMetaTransporter::EncodeFDF(sfc, type));
}

OSStatus CLQ6::RxAudioFifoSetEventType(UInt32 fifo, UInt32 type) { return SetFifoFDF(fifo, false, type); }
OSStatus CLQ6::RxAudioFifoSetSFC(UInt32 fifo, UInt32 sfc) { return SetFifoFDF(fifo, true, sfc); }

OSStatus CLQ6::RxAudioFifoGetSequenceDataType(UInt32 fifo, UInt32* type, bool cached) {
    if (fifo >= kFifos) return kParamError;
    UInt8 label = 0;
    if (OSStatus status = m_registers.Get(FifoReg(kFifoLabel, fifo), &label, cached); status != noErr) return status;
    *type = CHB7Transporter::DecodeLabel(label);
    return noErr;
}

OSStatus CLQ6::RxAudioFifoSetSequenceDataType(UInt32 fifo, UInt32 type) {
    if (fifo >= kFifos) return kParamError;
    // Acts on the FIFO alone, so the new label applies to all of its client streams.
    return m_registers.Set(FifoReg(kFifoLabel, fifo), static_cast<UInt8>(type));
}

OSStatus CLQ6::RxAudioFifoGetSequenceNumber(UInt32 fifo, UInt32* number, bool cached) {
    if (fifo >= kFifos) return kParamError;
    return m_registers.GetField(FifoReg(kFifoSequence, fifo), 0xFF, 0, number, cached);
}

OSStatus CLQ6::RxAudioFifoSetSequenceNumber(UInt32 fifo, UInt32 number) {
    // The limit is checked before the number is narrowed to the one-byte register.
    if (fifo >= kFifos || number > kMaxRxSequenceNumber) return kParamError;
    return m_registers.Set(FifoReg(kFifoSequence, fifo), static_cast<UInt8>(number));
}
