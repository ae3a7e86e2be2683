// One connection point (VTR) of a KSV device: its cached register block and name, the attach sequence that
// connects it to a sequence (and subsequence) of an ISP's stream, its data format, its error state, and its
// quadlet in the init entry table. Created and owned by the VTR space.
#pragma once

#include "KSVVTRRegisters.h"
#include "KSV_STRING32.h"
#include "MacTypes.h"

class CGenericTransporter;
class CVTRTypeEntry;

class CVTR {
public:
    CVTR(const KSV_VTR_REGISTER_BLOCK_ENTRY* registers, const KSV_STRING32& name, UInt64 baseAddress,
         UInt32 position);
    virtual ~CVTR() = default;

    bool IsAttached() const { return m_registers.attach.value != 0; }
    UInt32 GetPositionInVTRSpace() const { return m_position; }
    UInt64 GetBaseAddress() const { return m_baseAddress; }
    void SetInitEntryAbsoluteAddress(UInt64 address) { m_initEntryAbsoluteAddress = address; }
    // The VTR type entry that bound this VTR (not owned); it gives the VTR its direction.
    void SetPlugType(const CVTRTypeEntry* entry) { m_pPlugType = entry; }
    // True for a VTR that takes a sequence out of a received stream; -18 while no type entry has bound it.
    OSStatus GetVTRDirection(bool& input) const;

    // Cached only; nothing is written. On an attached VTR each clears the SEQUENCE flag.
    OSStatus GetISPID(UInt32* ispIndex) const;
    OSStatus SetISPID(UInt32 ispIndex);
    OSStatus GetSequenceNumber(UInt32* number) const;
    OSStatus SetSequenceNumber(UInt32 number, CGenericTransporter* t);
    OSStatus GetSubsequenceNumber(UInt32* number) const;
    // A number below validCount (8 for MIDI, 1 for audio) attaches the VTR with it; another detaches an
    // attached VTR. The status of the attach sequence.
    OSStatus SetSubsequenceNumber(UInt32 number, CGenericTransporter* t, UInt32 validCount);
    // 0x00, 0x40, 0x80, or kDataTypeNone for a subformat without a data type.
    OSStatus GetSequenceDataType(UInt32* dataType) const;
    // An attached VTR is detached around the subformat write; the init quadlet follows the new subformat. When
    // the quadlet cannot be rewritten (-50 before the table is laid out) the old subformat is written back.
    OSStatus SetSequenceDataType(UInt32 dataType, CGenericTransporter* t);

    // The attach sequence: ISPID, SEQUENCE and SUBSEQUENCE, then ATTACH, then the init entry quadlet, then the
    // transporter's input streams are restarted. A failed step ends it with that step's status (ATTACH put back
    // when it was written); IsAttached() tells the state afterwards.
    OSStatus SetAttach(bool attach, CGenericTransporter* t);

    // 2 when an attached VTR reports an error, else 0.
    OSStatus GetSequenceInfo_Status(UInt32* status, CGenericTransporter* t);
    // The name's text into a buffer of `size` bytes, always terminated inside it.
    OSStatus GetSequenceInfo_Name(void* buffer, UInt32 size) const;
    const KSV_STRING32& GetName() const { return m_name; }

    // The 4-byte record at the init entry address; -50 without one.
    OSStatus CreateInitEntryTable(CGenericTransporter* t, UInt32& size);
    void DebugDump() const;

private:
    void ClearSequenceFlagWhenAttached();
    // Writes CURRENT_SUBFORMAT, detaching an attached VTR around the write.
    OSStatus WriteSubformat(const VTR_CURRENT_SUBFORMAT& subformat, CGenericTransporter* t);

    KSV_VTR_REGISTER_BLOCK_ENTRY m_registers;
    KSV_STRING32 m_name;
    UInt32 m_position;
    UInt64 m_baseAddress;
    UInt64 m_initEntryAbsoluteAddress = 0;
    const CVTRTypeEntry* m_pPlugType = nullptr;
};
