// A VTR type entry of a plug layout: a run of connection points of one direction with the rates and the
// subformats (audio or MIDI data formats) they support. It maps (isochronous id, sequence, subsequence)
// coordinates onto its connection points: an input entry by VTR-space position; an output entry among the
// VTRs that use the stream's port, one per audio sequence, or eight subsequences to a MIDI sequence.
//
// The image (8 bytes, big-endian): bytes 0-1 the number of plugs, 2-3 the start index, byte 4 the direction
// (bit 7 set: output) and attribute flag (bit 6), byte 5 the rate mask, bits 13-0 of bytes 6-7 the subformats.
#pragma once

#include <vector>

#include "CPlugTypeEntry.h"
#include "CVTR.h"

class CVTRSpace;

class CVTRTypeEntry : public CPlugTypeEntry {
public:
    static constexpr UInt32 kImageBytes = 8;
    // Sequence types.
    static constexpr UInt32 kAudio = 0;
    static constexpr UInt32 kMIDI = 1;
    static constexpr UInt32 kNoSequenceType = 0xFFFFFFFF;
    // MIDI sequences group the VTRs of one port by this many subsequences.
    static constexpr UInt32 kMIDISubsequences = 8;

    explicit CVTRTypeEntry(const UInt8* image);

    // Null past the bound plugs.
    CVTR* GetPlug(UInt32 index) const { return index < m_plugs.size() ? m_plugs[index] : nullptr; }
    // The VTR at these coordinates, or null.
    CVTR* GetPlug(UInt32 id, UInt32 type, UInt32 sequence, UInt32 subsequence) const;
    // 0 audio, 1 MIDI: the first subformat of the bitmap that carries either; kNoSequenceType without one.
    UInt32 GetSequenceType() const;
    bool IsSequenceTypeSupported(UInt32 type) const;

    // -18 without a VTR at the coordinates.
    OSStatus GetSequenceInfo_Status(UInt32 id, UInt32 type, UInt32 seq, UInt32 sub, UInt32* status,
                                    CGenericTransporter* t);
    OSStatus GetSequenceInfo_Name(UInt32 id, UInt32 type, UInt32 seq, UInt32 sub, void* buffer, UInt32 size) const;
    OSStatus SetSubsequenceNumber(UInt32 id, UInt32 type, UInt32 seq, UInt32 sub, UInt32 number,
                                  CGenericTransporter* t);
    OSStatus GetSubsequenceNumber(UInt32 id, UInt32 type, UInt32 seq, UInt32 sub, UInt32* number) const;
    OSStatus SetSequenceNumber(UInt32 id, UInt32 type, UInt32 seq, UInt32 number, CGenericTransporter* t);
    OSStatus GetSequenceNumber(UInt32 id, UInt32 type, UInt32 seq, UInt32* number) const;
    OSStatus SetSequenceDataType(UInt32 id, UInt32 type, UInt32 seq, UInt32 dataType, CGenericTransporter* t);
    OSStatus GetSequenceDataType(UInt32 id, UInt32 type, UInt32 seq, UInt32* dataType) const;

    // -50 (output zeroed) for a type the entry does not support.
    OSStatus GetMaxSequences(UInt32 id, UInt32 type, UInt32* count) const;
    OSStatus GetNumSequences(UInt32 id, UInt32 type, UInt32* count) const;
    OSStatus GetMaxSubsequences(UInt32 id, UInt32 type, UInt32 seq, UInt32* count) const;
    OSStatus GetNumSubsequences(UInt32 id, UInt32 type, UInt32 seq, UInt32* count) const;

    // -50 past the bound plugs, -18 for a null one.
    OSStatus GetSFCList(UInt32 id, std::vector<UInt32>& list) const;
    // The data types of the supported subformats; -18 when audio and MIDI data types are mixed.
    OSStatus GetSequenceDataTypeList(UInt32 id, UInt32 type, UInt32 seq, std::vector<UInt32>& list) const;
    // Whether an attached VTR of the entry uses that port; always 0.
    OSStatus IsISPInUseByVTR(UInt32 ispIndex, bool* inUse) const;

    OSStatus InitialisePlugMap(CVTRSpace* space);
    OSStatus CreateInitEntryTable(CGenericTransporter* t, UInt32& size);

private:
    // The number of bound VTRs that use port `id`.
    UInt32 CountOnISP(UInt32 id) const;
    template <class F>
    OSStatus WithVTR(UInt32 id, UInt32 type, UInt32 seq, UInt32 sub, F&& f) const;

    std::vector<CVTR*> m_plugs;
    UInt32 m_subformats;
};
