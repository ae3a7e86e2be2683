// CHB7Transporter: the sequences and subsequences of every stream, and the per-sequence information queries.
// On a device with LQ6 chips the HB7's own streams carry MIDI only: the audio goes through the chips.
#include "CHB7.h"
#include "CHB7TrInitTable.h"
#include "CHB7Transporter.h"
#include "CLQ6.h"
#include "HB7CachingRules.h"
#include "HB7ChipRouting.h"
#include "HB7Status.h"

using namespace hb7;

namespace {
constexpr UInt32 kAudio = 0;
// With LQ6 chips present this is the only sequence type the HB7's own streams offer.
constexpr UInt32 kMIDI = 1;
constexpr UInt32 kMIDIConformant = 128;
// Sequence information kinds.
constexpr UInt32 kInfoMute = 0;
constexpr UInt32 kInfoName = 1;
constexpr UInt32 kInfoStatus = 2;
// Transmit status answers.
constexpr UInt8 kTxStopped = 0;
constexpr UInt8 kTxTransmitting = 1;
// The answers run opposite to the register states above: register 1 (transmitting) is answered as
// 0, register 0 (stopped) as 1, and other states as 2.
constexpr UInt32 kStatusTransmitting = 0;
constexpr UInt32 kStatusStopped = 1;
constexpr UInt32 kStatusOther = 2;
}  // namespace

// Receive ids begin with the HB7's own streams, and transmit id 0 is the HB7's. With
// m_numHB7InputStreams at 2, receive 0 and 1 are MIDI only and receive 2 belongs to a chip.
// Without LQ6 chips the answer is false for every id, and the HB7 carries the audio itself.
bool CHB7Transporter::IsMIDIOnlyStream(bool input, UInt32 id) const {
    return m_numLQ6 > 0 && (input ? id < m_numHB7InputStreams : id == 0);
}

// --- Capabilities ---

OSStatus CHB7Transporter::GetSequenceTypeList(bool input, UInt32 id, std::vector<UInt32>& types) {
    if (!IsUnderControl()) return kNotUnderControl;
    if (input ? id >= m_numInputStreams : id >= m_numOutputStreams) return kParamError;
    // Answered here without asking the HB7, since the restriction comes from the presence of LQ6
    // chips on the board and not from the stream's own chip.
    if (IsMIDIOnlyStream(input, id)) {
        types = {kMIDI};
        return noErr;
    }
    // RouteToChip turns the device-wide id into a chip and that chip's local id. The lambda takes
    // auto& because the target may be a CHB7 or a CLQ6, so both classes need a method of this name
    // and shape; the same holds for the other routed calls below.
    return RouteToChip(*this, input, id, [&](auto& chip, UInt32 local) { return chip.GetSequenceTypeList(input, local, types); });
}

OSStatus CHB7Transporter::GetSequenceDataTypeList(bool input, UInt32 id, UInt32 seqType, UInt32 seq,
                                                  std::vector<UInt32>& types) {
    if (!IsUnderControl()) return kNotUnderControl;
    if (input ? id >= m_numInputStreams : id >= m_numOutputStreams) return kParamError;
    // The type and sequence arguments are not looked at here: a MIDI-only stream gives the same
    // one-entry list for all of them.
    if (IsMIDIOnlyStream(input, id)) {
        types = {kMIDIConformant};
        return noErr;
    }
    return RouteToChip(*this, input, id, [&](auto& chip, UInt32 local) {
        return chip.GetSequenceDataTypeList(input, local, seqType, seq, types);
    });
}

OSStatus CHB7Transporter::GetMaxSequences(bool input, UInt32 id, UInt32 seqType, UInt32* max) {
    if (!IsUnderControl()) return kNotUnderControl;
    if (input ? id >= m_numInputStreams : id >= m_numOutputStreams) return kParamError;
    // Audio on a MIDI-only stream is a valid question with the answer 0, not an error, so a caller
    // can go through all types of all streams. The MIDI maximum still comes from the chip.
    if (IsMIDIOnlyStream(input, id) && seqType != kMIDI) {
        *max = 0;
        return noErr;
    }
    return RouteToChip(*this, input, id, [&](auto& chip, UInt32 local) { return chip.GetMaxSequences(input, local, seqType, max); });
}

// For a given rate; no control check, the answer comes from the chips' fixed limits.
OSStatus CHB7Transporter::GetMaxSequences(bool input, UInt32 id, UInt32 seqType, UInt32 sfc, UInt32* max) {
    // Only the id is checked, so this overload can be asked before the device is claimed, for
    // instance to weigh a rate that is not set yet.
    if (input ? id >= m_numInputStreams : id >= m_numOutputStreams) return kParamError;
    if (IsMIDIOnlyStream(input, id) && seqType != kMIDI) {
        *max = 0;
        return noErr;
    }
    return RouteToChip(*this, input, id, [&](auto& chip, UInt32 local) {
        return chip.GetMaxSequences(input, local, seqType, sfc, max);
    });
}

OSStatus CHB7Transporter::GetMaxSequenceNumber(bool input, UInt32 id, UInt32 seqType, UInt32* max) {
    if (!IsUnderControl()) return kNotUnderControl;
    if (input ? id >= m_numInputStreams : id >= m_numOutputStreams) return kParamError;
    // A stream that can hold no sequence of this type has no highest number either, so this is
    // kParamError where GetMaxSequences answers 0 with success.
    if (IsMIDIOnlyStream(input, id) && seqType != kMIDI) return kParamError;
    return RouteToChip(*this, input, id, [&](auto& chip, UInt32 local) {
        return chip.GetMaxSequenceNumber(input, local, seqType, max);
    });
}

OSStatus CHB7Transporter::GetMaxSubsequences(bool input, UInt32 id, UInt32 seqType, UInt32 seq, UInt32* max) {
    // Only control is checked here; unlike in the queries above, the id goes to RouteToChip
    // without a range check and MIDI-only streams get no special answer.
    if (!IsUnderControl()) return kNotUnderControl;
    return RouteToChip(*this, input, id, [&](auto& chip, UInt32 local) {
        return chip.GetMaxSubsequences(input, local, seqType, seq, max);
    });
}

// --- Sequence counts ---

OSStatus CHB7Transporter::RecordNumSequences(bool input, UInt32 id, UInt32 seqType, UInt32 count) {
    // The table comes first, and if it refuses the count the bandwidth request stays as it was.
    // Only a transmit stream goes on to the bandwidth step: its packets grow with the number of
    // sequences, while a receive stream's size is set by the sender.
    if (OSStatus status = m_initTable->SetNumSequences(input, id, seqType, count); status != noErr) return status;
    return input ? OSStatus{noErr} : UpdateTARNBandwidthRequest(id);
}

// The first lambda reads the chip, the second records the value through RecordNumSequences, so a
// plain read can also bring the init table and a transmit stream's bandwidth request up to date.
// ChangeChipRates relies on this getter for the counts it records after a new rate.
OSStatus CHB7Transporter::GetNumSequences(bool input, UInt32 id, UInt32 seqType, UInt32* count, bool cached) {
    return CachedGet(
        *this, count, cached,
        [&](UInt32* value, bool c) {
            return RouteToChip(*this, input, id, [&](auto& chip, UInt32 local) {
                return chip.GetNumSequences(input, local, seqType, value, c);
            });
        },
        [&](UInt32 value) { return RecordNumSequences(input, id, seqType, value); });
}

OSStatus CHB7Transporter::SetNumSequences(bool input, UInt32 id, UInt32 seqType, UInt32 count, bool cached) {
    // The parts are, in order: the current value to compare with, the chip write, the record of
    // the new value, and what has to stand still meanwhile. A transmit stream's count changes its
    // packet layout, so the transmitter is stopped; a receive stream needs no stop.
    return CachedSet(
        *this, count, cached, [&](UInt32* current) { return GetNumSequences(input, id, seqType, current, true); },
        [&](UInt32 value) {
            return RouteToChip(*this, input, id, [&](auto& chip, UInt32 local) {
                return chip.SetNumSequences(input, local, seqType, value);
            });
        },
        [&](UInt32 value) { return RecordNumSequences(input, id, seqType, value); },
        input ? Stops::Nothing : Stops::Transmitter);
}

// --- Data types ---

OSStatus CHB7Transporter::GetSequenceDataType(bool input, UInt32 id, UInt32 seqType, UInt32 seq, UInt32* type,
                                              bool cached) {
    // The record goes straight to the init table: unlike a count, a data type leaves the bandwidth
    // request alone.
    return CachedGet(
        *this, type, cached,
        [&](UInt32* value, bool c) {
            return RouteToChip(*this, input, id, [&](auto& chip, UInt32 local) {
                return chip.GetSequenceDataType(input, local, seqType, seq, value, c);
            });
        },
        [&](UInt32 value) { return m_initTable->SetSequenceDataType(input, id, seqType, seq, value); });
}

OSStatus CHB7Transporter::SetSequenceDataType(bool input, UInt32 id, UInt32 seqType, UInt32 seq, UInt32 type,
                                              bool cached) {
    // Follows the pattern of SetNumSequences, including the stopped transmitter for a transmit
    // stream, but with the table as the only record.
    return CachedSet(
        *this, type, cached,
        [&](UInt32* current) { return GetSequenceDataType(input, id, seqType, seq, current, true); },
        [&](UInt32 value) {
            return RouteToChip(*this, input, id, [&](auto& chip, UInt32 local) {
                return chip.SetSequenceDataType(input, local, seqType, seq, value);
            });
        },
        [&](UInt32 value) { return m_initTable->SetSequenceDataType(input, id, seqType, seq, value); },
        input ? Stops::Nothing : Stops::Transmitter);
}

// --- Sequence numbers: a receive stream given no number is disconnected ---

OSStatus CHB7Transporter::RecordSequenceNumber(bool input, UInt32 id, UInt32 seqType, UInt32 seq, UInt32 number) {
    // Audio receive streams are recorded together: RecordAudioReceive gets neither the stream nor
    // the number from here. Other streams have their one entry written directly. Both the getter
    // and the setter below record through this method, so the two cannot differ.
    if (IsAudioReceive(input, id)) return RecordAudioReceive();
    return m_initTable->SetSequenceNumber(input, id, seqType, seq, number);
}

OSStatus CHB7Transporter::GetSequenceNumber(bool input, UInt32 id, UInt32 seqType, UInt32 seq, UInt32* number,
                                            bool cached) {
    return CachedGet(
        *this, number, cached,
        [&](UInt32* value, bool c) {
            return RouteToChip(*this, input, id, [&](auto& chip, UInt32 local) {
                return chip.GetSequenceNumber(input, local, seqType, seq, value, c);
            });
        },
        [&](UInt32 value) { return RecordSequenceNumber(input, id, seqType, seq, value); });
}

// Does the steps of a cached set by hand, because the disconnect has to fit between the comparison
// and the write. The order is control, comparison, disconnect, then write and record.
OSStatus CHB7Transporter::SetSequenceNumber(bool input, UInt32 id, UInt32 seqType, UInt32 seq, UInt32 number,
                                            bool cached) {
    if (!IsUnderControl()) return kNotUnderControl;
    // Comes before the disconnect, so asking twice for no channel ends here the second time
    // without touching the stream. A failed read ends the call with nothing written.
    if (cached) {
        UInt32 current = 0;
        if (OSStatus status = GetSequenceNumber(input, id, seqType, seq, &current, true); status != noErr)
            return status;
        if (current == number) return noErr;
    }
    // SetIsochChannel takes over completely: neither the chip's sequence number nor its record is
    // written from here. For a transmit stream the same value is passed on like any other number.
    if (input && number == kNoIsochChannel) return SetIsochChannel(true, id, kNoIsochChannel);
    // The comparison is already done, so SetAndRecord needs only the chip write and the record.
    return SetAndRecord(
        *this, number,
        [&](UInt32 value) {
            return RouteToChip(*this, input, id, [&](auto& chip, UInt32 local) {
                return chip.SetSequenceNumber(input, local, seqType, seq, value);
            });
        },
        [&](UInt32 value) { return RecordSequenceNumber(input, id, seqType, seq, value); });
}

// --- Subsequences ---

OSStatus CHB7Transporter::GetNumSubsequences(bool input, UInt32 id, UInt32 seqType, UInt32 seq, UInt32* count,
                                             bool cached) {
    // The chips derive the count from fixed facts: there is no device value to compare with.
    return CachedGet(
        *this, count, cached,
        [&](UInt32* value, bool) {
            // The cached flag is dropped on the way to the chip, whose method takes none.
            return RouteToChip(*this, input, id, [&](auto& chip, UInt32 local) {
                return chip.GetNumSubsequences(input, local, seqType, seq, value);
            });
        },
        [&](UInt32 value) { return m_initTable->SetNumSubsequences(input, id, seqType, seq, value); });
}

OSStatus CHB7Transporter::SetNumSubsequences(bool input, UInt32 id, UInt32 seqType, UInt32 seq, UInt32 count,
                                             bool cached) {
    // No stop argument is given here, for either direction, unlike in the setters for counts and
    // data types.
    return CachedSet(
        *this, count, cached,
        [&](UInt32* current) { return GetNumSubsequences(input, id, seqType, seq, current, true); },
        [&](UInt32 value) {
            return RouteToChip(*this, input, id, [&](auto& chip, UInt32 local) {
                return chip.SetNumSubsequences(input, local, seqType, seq, value);
            });
        },
        [&](UInt32 value) { return m_initTable->SetNumSubsequences(input, id, seqType, seq, value); });
}

OSStatus CHB7Transporter::GetSubsequenceNumber(bool input, UInt32 id, UInt32 seqType, UInt32 seq, UInt32 sub,
                                               UInt32* number, bool cached) {
    // The number is recorded in the init table for all streams alike; the grouping of audio
    // receive streams in RecordSequenceNumber does not apply to subsequences.
    return CachedGet(
        *this, number, cached,
        [&](UInt32* value, bool c) {
            return RouteToChip(*this, input, id, [&](auto& chip, UInt32 local) {
                return chip.GetSubsequenceNumber(input, local, seqType, seq, sub, value, c);
            });
        },
        [&](UInt32 value) { return m_initTable->SetSubsequenceNumber(input, id, seqType, seq, sub, value); });
}

OSStatus CHB7Transporter::SetSubsequenceNumber(bool input, UInt32 id, UInt32 seqType, UInt32 seq, UInt32 sub,
                                               UInt32 number, bool cached) {
    if (!IsUnderControl()) return kNotUnderControl;
    if (cached) {
        UInt32 current = 0;
        if (OSStatus status = GetSubsequenceNumber(input, id, seqType, seq, sub, &current, true); status != noErr)
            return status;
        if (current == number) return noErr;
    }
    // Neither seq nor sub is passed on: giving one subsequence no channel disconnects the whole
    // receive stream, with its other subsequences. As in SetSequenceNumber, the comparison above
    // makes a repeated request end early.
    if (input && number == kNoIsochChannel) return SetIsochChannel(true, id, kNoIsochChannel);
    return SetAndRecord(
        *this, number,
        [&](UInt32 value) {
            return RouteToChip(*this, input, id, [&](auto& chip, UInt32 local) {
                return chip.SetSubsequenceNumber(input, local, seqType, seq, sub, value);
            });
        },
        [&](UInt32 value) { return m_initTable->SetSubsequenceNumber(input, id, seqType, seq, sub, value); });
}

// --- Sequence information ---

OSStatus CHB7Transporter::GetSequenceInfo(bool input, UInt32 id, UInt32 seqType, UInt32 seq, UInt32 sub,
                                          UInt32 kind, void* buffer, UInt32 size) {
    // Without an explicit choice the caching follows m_cachingModeForGet, which the HAL property
    // CachingModeForGet switches.
    return GetSequenceInfo(input, id, seqType, seq, sub, kind, buffer, size, m_cachingModeForGet);
}

OSStatus CHB7Transporter::GetSequenceInfo(bool input, UInt32 id, UInt32 seqType, UInt32 seq, UInt32 sub,
                                          UInt32 kind, void* buffer, UInt32, bool cached) {
    // The kind fixes what buffer must point to: a bool for mute, bytes for a name, a UInt32 for a
    // status. The size argument is not looked at, so the caller has to bring a buffer that fits
    // the kind.
    switch (kind) {
    case kInfoMute:
        return GetSequenceInfoMute(input, id, seqType, seq, sub, static_cast<bool*>(buffer), cached);
    case kInfoName:
        return GetSequenceInfoName(input, id, seqType, seq, sub, static_cast<UInt8*>(buffer), cached);
    case kInfoStatus:
        // The direction chooses the method: only the transmit side has a status to give, the
        // receive side answers kNotSupported.
        return input ? GetSequenceInfoRxStatus(id, seqType, seq, sub, static_cast<UInt32*>(buffer), cached)
                     : GetSequenceInfoTxStatus(id, seqType, seq, sub, static_cast<UInt32*>(buffer), cached);
    default:
        return kNotSupported;
    }
}

OSStatus CHB7Transporter::SetSequenceInfo(bool, UInt32, UInt32, UInt32, UInt32, UInt32, const void*, UInt32) {
    // Nothing can be set through the general call, not even a mute; that goes through
    // SetSequenceInfoMute.
    return kNotSupported;
}

OSStatus CHB7Transporter::SetSequenceInfo(bool, UInt32, UInt32, UInt32, UInt32, UInt32, const void*, UInt32, bool) {
    return kNotSupported;
}

OSStatus CHB7Transporter::GetSequenceInfoMute(bool input, UInt32 id, UInt32 seqType, UInt32, UInt32, bool* muted,
                                              bool cached) {
    // Tested before control, so a transmit or MIDI query gets kNotSupported even on a device that
    // is not claimed. The sequence and subsequence arguments are unnamed because a mute covers the
    // whole receive stream.
    if (!input || seqType != kAudio) return kNotSupported;
    if (!IsUnderControl()) return kNotUnderControl;
    if (id >= m_numInputStreams) return kParamError;
    return RouteToChip(*this, true, id, [&](auto& chip, UInt32 local) { return chip.GetRxMute(local, muted, cached); });
}

// Mutes are not part of the init table: a device starts unmuted.
OSStatus CHB7Transporter::SetSequenceInfoMute(bool input, UInt32 id, UInt32 seqType, UInt32 seq, UInt32 sub,
                                              bool muted, bool cached) {
    if (!input || seqType != kAudio) return kNotSupported;
    if (!IsUnderControl()) return kNotUnderControl;
    if (cached) {
        bool current = false;
        // A failed read does not end the call, unlike in the number setters: the mute is then
        // simply written. Only a successful read with an equal value saves the write.
        if (GetSequenceInfoMute(input, id, seqType, seq, sub, &current, true) == noErr && current == muted)
            return noErr;
    }
    // An id out of range makes the cached read above fail as well, and that failure is passed
    // over, so this check is what returns kParamError before the id reaches RouteToChip.
    if (id >= m_numInputStreams) return kParamError;
    const OSStatus status =
        RouteToChip(*this, true, id, [&](auto& chip, UInt32 local) { return chip.SetRxMute(local, muted); });
    if (status != noErr) return status;
    // Reached only once the chip has taken the mute; a failed write leaves the parameter
    // generation as it was.
    return UpdateParameterGeneration();
}

OSStatus CHB7Transporter::GetSequenceInfoName(bool, UInt32, UInt32, UInt32, UInt32, UInt8*, bool) {
    // The buffer is left untouched, so a caller must check the status before using it.
    return kNotSupported;
}

OSStatus CHB7Transporter::GetSequenceInfoRxStatus(UInt32, UInt32, UInt32, UInt32, UInt32*, bool) {
    return kNotSupported;
}

// The stream, sequence and cached arguments are unnamed: one control register answers for the
// whole device, so each transmit stream reports the same state.
OSStatus CHB7Transporter::GetSequenceInfoTxStatus(UInt32, UInt32, UInt32, UInt32, UInt32* status, bool) {
    UInt8 state = 0;
    // On a failed read *status keeps the caller's value.
    if (OSStatus read = GetTARNTxControlRegister(&state); read != noErr) return read;
    *status = state == kTxTransmitting ? kStatusTransmitting : state == kTxStopped ? kStatusStopped : kStatusOther;
    return noErr;
}
