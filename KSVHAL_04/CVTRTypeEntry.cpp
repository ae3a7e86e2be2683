/*
 * Decodes one VTR type entry of a plug layout and answers stream questions about the VTRs it
 * covers. The constructor keeps the subformat bitmap, and every audio or MIDI decision is taken
 * from that bitmap. InitialisePlugMap has to run before any lookup, since it fills the plug list
 * that the lookups and counts walk. Calls that name a stream coordinate go through WithVTR, which
 * finds the VTR with GetPlug and runs the operation on it. The entry only borrows its VTRs: the
 * VTR space owns them.
 */
#include "CVTRTypeEntry.h"

#include <algorithm>

#include "CMyTrace.h"
#include "CVTRSpace.h"
#include "ITarnPlug.h"
#include "TarnSentinels.h"

namespace {

// Subformats of the bitmap: those that carry audio, the one that carries MIDI.
constexpr UInt32 kAudioSubformats = 0x301F;  // bits 0-4, 12, 13
constexpr UInt32 kMIDISubformats = 0x0020;   // bit 5
// Matches the 0x3FFF mask in the constructor, so the loops over the bitmap visit exactly the bits
// that can be set.
constexpr UInt32 kSubformatBits = 14;

// The sequence data type a subformat carries, kDataTypeNone for the others.
constexpr UInt32 DataTypeOf(UInt32 subformat) {
    // A subformat can count as audio in kAudioSubformats and still have no data type here: that
    // mask has seven bits, this switch three cases.
    switch (subformat) {
        case VTR_SUBFORMAT_AM824_60958: return VelmorTarn::kDataTypeIEC60958;
        case VTR_SUBFORMAT_AM824_MBLA: return VelmorTarn::kDataTypeRaw;
        case VTR_SUBFORMAT_AM824_MIDI_CAPABLE: return VelmorTarn::kDataTypeMIDI;
        default: return VelmorTarn::kDataTypeNone;
    }
}

}  // namespace

// Reads bytes 0 to 7 without a length check, so the caller must supply kImageBytes. The mask drops
// the top two bits of the last half-word: 0xC021 is kept as 0x0021.
CVTRTypeEntry::CVTRTypeEntry(const UInt8* image)
    : CPlugTypeEntry(Half(image), Half(image + 2), image[4], image[5]), m_subformats(Half(image + 6) & 0x3FFF) {
    KSV_TRACE("CVTRTypeEntry: Bitmap Sup Subformats %08x", m_subformats);
}

// The lowest set bit that belongs to either mask decides. 0x0021 gives kAudio through bit 0
// although bit 5 is set too, 0x0020 gives kMIDI, and 0x0040 gives kNoSequenceType because bit 6 is
// in neither mask.
UInt32 CVTRTypeEntry::GetSequenceType() const {
    for (UInt32 bit = 0; bit < kSubformatBits; ++bit) {
        if (((m_subformats >> bit) & 1) == 0) continue;
        if ((kAudioSubformats >> bit) & 1) return kAudio;
        if ((kMIDISubformats >> bit) & 1) return kMIDI;
    }
    return kNoSequenceType;
}

bool CVTRTypeEntry::IsSequenceTypeSupported(UInt32 type) const {
    return (type == kAudio && (m_subformats & kAudioSubformats) != 0) ||
           (type == kMIDI && (m_subformats & kMIDISubformats) != 0);
}

// Counts attached and detached VTRs alike, unlike IsISPInUseByVTR.
UInt32 CVTRTypeEntry::CountOnISP(UInt32 id) const {
    UInt32 n = 0;
    for (const CVTR* vtr : m_plugs) {
        UInt32 isp = 0;
        vtr->GetISPID(&isp);
        if (isp == id) ++n;
    }
    return n;
}

CVTR* CVTRTypeEntry::GetPlug(UInt32 id, UInt32 type, UInt32 sequence, UInt32 subsequence) const {
    if (!IsSequenceTypeSupported(type)) return nullptr;
    // An input sequence is the VTR's position in the whole VTR space, not an index into this
    // entry; id and subsequence play no part.
    if (IsInput()) {
        for (CVTR* vtr : m_plugs)
            if (vtr->GetPositionInVTRSpace() == sequence) return vtr;
        return nullptr;
    }
    // The VTRs on the stream's port, in order; audio takes one per sequence, MIDI eight per sequence with the
    // subsequence counting on from the sequence's first.
    UInt64 rank = sequence;
    if (type == kMIDI) {
        // With 10 VTRs on the port 10 / 8 is 1, so sequence 2 is refused here. With 8 VTRs
        // sequence 1 passes, but its rank of 8 or more finds nothing in the loop and ends in null
        // as well.
        if (CountOnISP(id) / kMIDISubsequences < sequence) return nullptr;
        // MIDI sequence 1, subsequence 2 is rank 10, the eleventh VTR on the port. The 64-bit sum
        // keeps a huge subsequence from wrapping round to a small, valid rank.
        rank = UInt64{kMIDISubsequences} * sequence + subsequence;
    }
    for (CVTR* vtr : m_plugs) {
        UInt32 isp = 0;
        vtr->GetISPID(&isp);
        if (isp != id) continue;
        if (rank == 0) return vtr;
        --rank;
    }
    return nullptr;
}

template <class F>
OSStatus CVTRTypeEntry::WithVTR(UInt32 id, UInt32 type, UInt32 seq, UInt32 sub, F&& f) const {
    // Without a VTR the operation is not run, so an output value stays as it was before the call.
    CVTR* vtr = GetPlug(id, type, seq, sub);
    return vtr == nullptr ? OSStatus{kTarnBadState} : f(*vtr);
}

OSStatus CVTRTypeEntry::GetSequenceInfo_Status(UInt32 id, UInt32 type, UInt32 seq, UInt32 sub, UInt32* status,
                                               CGenericTransporter* t) {
    return WithVTR(id, type, seq, sub, [&](CVTR& v) { return v.GetSequenceInfo_Status(status, t); });
}

OSStatus CVTRTypeEntry::GetSequenceInfo_Name(UInt32 id, UInt32 type, UInt32 seq, UInt32 sub, void* buffer,
                                             UInt32 size) const {
    return WithVTR(id, type, seq, sub, [&](CVTR& v) { return v.GetSequenceInfo_Name(buffer, size); });
}

OSStatus CVTRTypeEntry::SetSubsequenceNumber(UInt32 id, UInt32 type, UInt32 seq, UInt32 sub, UInt32 number,
                                             CGenericTransporter* t) {
    // The VTR receives the limit with the number, because the call does not tell it the sequence
    // type.
    const UInt32 validCount = type == kMIDI ? kMIDISubsequences : 1;
    return WithVTR(id, type, seq, sub, [&](CVTR& v) { return v.SetSubsequenceNumber(number, t, validCount); });
}

OSStatus CVTRTypeEntry::GetSubsequenceNumber(UInt32 id, UInt32 type, UInt32 seq, UInt32 sub, UInt32* number) const {
    return WithVTR(id, type, seq, sub, [&](CVTR& v) {
        // A detached input VTR has no stream, which is reported as a success with the sentinel
        // instead of its stored number.
        if (IsInput() && !v.IsAttached()) {
            *number = VelmorTarn::kNoStreamNumber;
            return OSStatus{noErr};
        }
        return v.GetSubsequenceNumber(number);
    });
}

OSStatus CVTRTypeEntry::SetSequenceNumber(UInt32 id, UInt32 type, UInt32 seq, UInt32 number, CGenericTransporter* t) {
    // Subsequence 0 selects the first VTR of an output MIDI sequence; audio and input lookups
    // ignore it.
    return WithVTR(id, type, seq, 0, [&](CVTR& v) { return v.SetSequenceNumber(number, t); });
}

OSStatus CVTRTypeEntry::GetSequenceNumber(UInt32 id, UInt32 type, UInt32 seq, UInt32* number) const {
    *number = 0;
    return WithVTR(id, type, seq, 0, [&](CVTR& v) { return v.GetSequenceNumber(number); });
}

OSStatus CVTRTypeEntry::SetSequenceDataType(UInt32 id, UInt32 type, UInt32 seq, UInt32 dataType,
                                            CGenericTransporter* t) {
    return WithVTR(id, type, seq, 0, [&](CVTR& v) { return v.SetSequenceDataType(dataType, t); });
}

OSStatus CVTRTypeEntry::GetSequenceDataType(UInt32 id, UInt32 type, UInt32 seq, UInt32* dataType) const {
    *dataType = 0;
    return WithVTR(id, type, seq, 0, [&](CVTR& v) { return v.GetSequenceDataType(dataType); });
}

// Counts over all bound plugs whatever the port, where GetNumSequences counts one port's VTRs. For
// MIDI, 10 plugs give 10 / 8 + 1 = 2 sequences.
OSStatus CVTRTypeEntry::GetMaxSequences(UInt32, UInt32 type, UInt32* count) const {
    *count = 0;
    if (!IsSequenceTypeSupported(type)) return paramErr;
    const UInt32 plugs = static_cast<UInt32>(m_plugs.size());
    *count = type == kMIDI ? plugs / kMIDISubsequences + 1 : plugs;
    return noErr;
}

OSStatus CVTRTypeEntry::GetNumSequences(UInt32 id, UInt32 type, UInt32* count) const {
    *count = 0;
    if (!IsSequenceTypeSupported(type)) return paramErr;
    const UInt32 n = CountOnISP(id);
    *count = type == kMIDI ? (n > 0 ? n / kMIDISubsequences + 1 : 0) : n;
    return noErr;
}

OSStatus CVTRTypeEntry::GetMaxSubsequences(UInt32, UInt32 type, UInt32, UInt32* count) const {
    *count = 0;
    if (!IsSequenceTypeSupported(type)) return paramErr;
    const UInt32 plugs = static_cast<UInt32>(m_plugs.size());
    *count = type == kMIDI ? std::min(plugs, kMIDISubsequences) : 1;
    return noErr;
}

OSStatus CVTRTypeEntry::GetNumSubsequences(UInt32 id, UInt32 type, UInt32 seq, UInt32* count) const {
    return GetMaxSubsequences(id, type, seq, count);
}

OSStatus CVTRTypeEntry::GetSFCList(UInt32 id, std::vector<UInt32>& list) const {
    list.clear();
    // Here id is an index into the bound plugs, not a port. It only has to name an existing plug,
    // as the rates come from the entry and are the same for each.
    if (id >= m_plugs.size()) return paramErr;
    if (m_plugs[id] == nullptr) return kTarnBadState;
    CPlugTypeEntry::GetSFCList(list);
    return noErr;
}

OSStatus CVTRTypeEntry::GetSequenceDataTypeList(UInt32, UInt32 type, UInt32, std::vector<UInt32>& list) const {
    list.clear();
    if (!IsSequenceTypeSupported(type)) return paramErr;
    for (UInt32 bit = 0; bit < kSubformatBits; ++bit) {
        if (((m_subformats >> bit) & 1) == 0) continue;
        const UInt32 dataType = DataTypeOf(bit);
        // Supported subformats without a data type are passed over and do not make the call fail.
        if (dataType == VelmorTarn::kDataTypeNone) continue;
        // An entry mixing audio and MIDI data types cannot answer for either.
        if ((type == kMIDI) != (dataType == VelmorTarn::kDataTypeMIDI)) return kTarnBadState;
        list.push_back(dataType);
    }
    return noErr;
}

OSStatus CVTRTypeEntry::IsISPInUseByVTR(UInt32 ispIndex, bool* inUse) const {
    *inUse = false;
    for (const CVTR* vtr : m_plugs) {
        UInt32 isp = 0;
        vtr->GetISPID(&isp);
        // Attachment is tested as well because a detached VTR still reports a port.
        if (vtr->IsAttached() && isp == ispIndex) *inUse = true;
    }
    return noErr;
}

OSStatus CVTRTypeEntry::InitialisePlugMap(CVTRSpace* space) {
    const OSStatus status = BindPlugs(m_plugs, [space](UInt32 position) { return space->GetVTRAt(position); });
    // Gives each VTR the address of this entry, so the entry must not move afterwards. The bound
    // pointers end with the space's VTRs, so the map has to be bound again after the space
    // rebuilds its list.
    for (CVTR* vtr : m_plugs) vtr->SetPlugType(this);
    return status;
}

OSStatus CVTRTypeEntry::CreateInitEntryTable(CGenericTransporter* t, UInt32& size) {
    return WriteInitEntryRun(m_plugs, KSV_INIT_ENTRY_TYPE_VTR, t, size);
}
