/*
 * Keeps a cached copy of one VTR's registers and carries changes from it to the device. SetISPID
 * and SetSequenceNumber alter the cache alone; SetSubsequenceNumber, called after them, sends the
 * whole connection out through SetAttach. Attach and subformat changes also rewrite the VTR's init
 * entry, so the init entry address has to be set beforehand or those changes are undone. Cached
 * ATTACH and subformat values change after a successful write, which lets IsAttached follow what
 * the device was last told.
 */
#include "CVTR.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "CGenericTransporter.h"
#include "CMyTrace.h"
#include "CVTRTypeEntry.h"
#include "ITarnPlug.h"
#include "KSVInitEntry.h"
#include "MacErrors.h"
#include "TarnStatus.h"

namespace {

using Block = KSV_VTR_REGISTER_BLOCK_ENTRY;

// The table is searched both ways, by subformat in GetSequenceDataType and by data type in
// SetSequenceDataType. Each value should therefore stay unique in its column, because a later
// match overrides an earlier one.
struct SubformatRow {
    UInt32 subformat;
    UInt32 dataType;
};

// The subformats that carry a sequence data type (the AM824 label classes of IEC 61883-6).
constexpr SubformatRow kSubformats[] = {
    {VTR_SUBFORMAT_AM824_60958, VelmorTarn::kDataTypeIEC60958},
    {VTR_SUBFORMAT_AM824_MBLA, VelmorTarn::kDataTypeRaw},
    {VTR_SUBFORMAT_AM824_MIDI_CAPABLE, VelmorTarn::kDataTypeMIDI},
};

constexpr UInt32 kErrorStatus = 2;

}  // namespace

// Registers and name are copied, so the caller may pass locals that end right after the call.
CVTR::CVTR(const KSV_VTR_REGISTER_BLOCK_ENTRY* registers, const KSV_STRING32& name, UInt64 baseAddress,
           UInt32 position)
    : m_registers(*registers), m_name(name), m_position(position), m_baseAddress(baseAddress) {}

void CVTR::ClearSequenceFlagWhenAttached() {
    if (IsAttached()) m_registers.sequence.value &= ~Block::kFlag;
}

OSStatus CVTR::GetISPID(UInt32* ispIndex) const {
    *ispIndex = m_registers.ispId.value & 0x7FFF;
    return noErr;
}

// Replaces the low 15 bits and keeps the register's own flag: an index of 0x12345 is stored as
// 0x2345. The flag cleared on an attached VTR is the one in SEQUENCE, not the one in this
// register.
OSStatus CVTR::SetISPID(UInt32 ispIndex) {
    m_registers.ispId.value = (m_registers.ispId.value & Block::kFlag) | (ispIndex & 0x7FFF);
    ClearSequenceFlagWhenAttached();
    return noErr;
}

OSStatus CVTR::GetSequenceNumber(UInt32* number) const {
    *number = m_registers.sequence.value & 0xFF;
    return noErr;
}

// Keeps the low 8 bits, so 0x105 becomes 5. The transporter is not used; the number reaches the
// device with the next SetAttach.
OSStatus CVTR::SetSequenceNumber(UInt32 number, CGenericTransporter*) {
    m_registers.sequence.value = (m_registers.sequence.value & Block::kFlag) | (number & 0xFF);
    ClearSequenceFlagWhenAttached();
    return noErr;
}

OSStatus CVTR::GetSubsequenceNumber(UInt32* number) const {
    *number = m_registers.subsequence.value & 0x7;
    return noErr;
}

OSStatus CVTR::SetSubsequenceNumber(UInt32 number, CGenericTransporter* t, UInt32 validCount) {
    KSV_TRACE("VTR_ATTACH: %d subNumber: %x numValidSubSeqs %x", IsAttached() ? 1 : 0, number, validCount);
    // With a validCount of 8, number 7 attaches and 8 detaches; with 1, only 0 attaches. A
    // validCount of 0 makes each number a detach.
    const bool valid = number < validCount;
    if (!valid) {
        // A VTR that is already detached needs no write, and its cached subsequence stays as it
        // was.
        if (!IsAttached()) return noErr;
        KSV_TRACE("Detach bob");
        return SetAttach(false, t);
    }
    UInt32 subsequence = m_registers.subsequence.value & Block::kFlag;
    // On an attached VTR the flag is set whatever it was before; on a detached one it is carried
    // over. SetAttach sends it with the number and clears it in the cache once ATTACH has been
    // written.
    if (IsAttached()) subsequence = Block::kFlag;
    m_registers.subsequence.value = subsequence | (number & 0x7);
    return SetAttach(true, t);
}

OSStatus CVTR::GetSequenceDataType(UInt32* dataType) const {
    *dataType = VelmorTarn::kDataTypeNone;
    for (const SubformatRow& row : kSubformats)
        if (row.subformat == m_registers.subformat.value) *dataType = row.dataType;
    return noErr;
}

OSStatus CVTR::GetVTRDirection(bool& input) const {
    if (m_pPlugType == nullptr) return kTarnBadState;
    input = m_pPlugType->IsInput();
    return noErr;
}

// Each cached register is updated right after its own write succeeds, so a failure midway leaves
// the cache showing how far the device got. If the detach fails, the subformat is not touched.
OSStatus CVTR::WriteSubformat(const VTR_CURRENT_SUBFORMAT& subformat, CGenericTransporter* t) {
    const bool wasAttached = IsAttached();
    const VTR_ATTACH_REGISTER attached = m_registers.attach;
    if (wasAttached) {
        VTR_ATTACH_REGISTER detached = attached;
        detached.value = 0;
        if (OSStatus status = t->WriteQuadletWithRetry(m_baseAddress + Block::ATTACH, detached.PACK_QUAD());
            status != noErr) {
            return status;
        }
        m_registers.attach = detached;
    }
    const OSStatus status = t->WriteQuadletWithRetry(m_baseAddress + Block::CURRENT_SUBFORMAT, subformat.PACK_QUAD());
    if (status == noErr) m_registers.subformat = subformat;
    if (!wasAttached) return status;
    // Reattaching is tried even when the subformat write failed, since the VTR would otherwise
    // stay detached. The saved register is written back as it was. If both writes fail, the
    // subformat's status is the one returned.
    const OSStatus reattach = t->WriteQuadletWithRetry(m_baseAddress + Block::ATTACH, attached.PACK_QUAD());
    if (reattach == noErr) m_registers.attach = attached;
    return status != noErr ? status : reattach;
}

OSStatus CVTR::SetSequenceDataType(UInt32 dataType, CGenericTransporter* t) {
    KSV_TRACE("SetSequenceDataType %x", dataType);
    // A data type without a subformat leaves the subformat as it is; it is written all the same.
    const VTR_CURRENT_SUBFORMAT kept = m_registers.subformat;
    VTR_CURRENT_SUBFORMAT next = kept;
    for (const SubformatRow& row : kSubformats)
        if (row.dataType == dataType) next.value = row.subformat;
    if (OSStatus status = WriteSubformat(next, t); status != noErr) return status;
    // The device replays its init quadlet at power-up: it must carry the subformat now in force.
    UInt32 size = 0;
    const OSStatus status = CreateInitEntryTable(t, size);
    // The status of this write-back is dropped; the caller gets the init entry's failure, which is
    // the cause.
    if (status != noErr) WriteSubformat(kept, t);
    return status;
}

OSStatus CVTR::SetAttach(bool attach, CGenericTransporter* t) {
    const bool wasAttached = IsAttached();
    // Detaching a detached VTR does nothing. Attaching an attached one runs the full sequence,
    // which is how a changed ISP id or sequence reaches the device.
    if (!wasAttached && !attach) return noErr;
    if (!wasAttached) KSV_TRACE("Attached set to true");
    else if (!attach) KSV_TRACE("Attached set to false");
    else KSV_TRACE("Already attached, but attaching anyway ....");

    // Where the VTR connects goes first, so the device never attaches it to a stale place.
    const std::pair<UInt32, UInt32> place[] = {{Block::ISPID, m_registers.ispId.PACK_QUAD()},
                                               {Block::SEQUENCE, m_registers.sequence.PACK_QUAD()},
                                               {Block::SUBSEQUENCE, m_registers.subsequence.PACK_QUAD()}};
    // A failure here returns with ATTACH unchanged, though the place registers before the failing
    // one have already been written.
    for (const auto& [offset, value] : place)
        if (OSStatus status = t->WriteQuadletWithRetry(m_baseAddress + offset, value); status != noErr) return status;

    const VTR_ATTACH_REGISTER kept = m_registers.attach;
    VTR_ATTACH_REGISTER next = kept;
    next.value = attach ? 1 : 0;
    OSStatus status = t->WriteQuadletWithRetry(m_baseAddress + Block::ATTACH, next.PACK_QUAD());
    if (status == noErr) {
        m_registers.attach = next;
        // The values sent were packed before this, so the device has received the flags as they
        // stood. They are cleared before the init entry is built, because that record is packed
        // from these registers. A detach leaves them alone.
        if (attach) {
            m_registers.ispId.value &= ~Block::kFlag;
            m_registers.sequence.value &= ~Block::kFlag;
            m_registers.subsequence.value &= ~Block::kFlag;
        }
        UInt32 size = 0;
        status = CreateInitEntryTable(t, size);
    }
    // Reached when the ATTACH write fails as well as when the init entry does. Only ATTACH is put
    // back; the place registers and the cleared flags stay. If the put-back fails too, the cache
    // keeps the last value that was written successfully.
    if (status != noErr) {
        if (t->WriteQuadletWithRetry(m_baseAddress + Block::ATTACH, kept.PACK_QUAD()) == noErr) m_registers.attach = kept;
        return status;
    }
    // The device takes a new connection of a received stream when the stream starts; what the restart
    // answers does not change the attachment.
    t->Stop(true);
    t->Start(true);
    return noErr;
}

// Reads the error register from the device and caches it; whichever nonzero value it holds is
// reported as 2. A detached VTR gives 0 without a read, and a failed read leaves 0 beside its
// error status.
OSStatus CVTR::GetSequenceInfo_Status(UInt32* status, CGenericTransporter* t) {
    *status = 0;
    if (!IsAttached()) return noErr;
    UInt32 error = 0;
    if (OSStatus read = t->ReadQuadletWithRetry(m_baseAddress + Block::ERROR, &error); read != noErr) return read;
    m_registers.error = error;
    if (m_registers.error.value != 0) *status = kErrorStatus;
    return noErr;
}

OSStatus CVTR::GetSequenceInfo_Name(void* buffer, UInt32 size) const {
    // The device's length byte may claim more than the record's 31 text bytes; the copy stops at the record
    // and leaves room for the terminating zero.
    if (buffer == nullptr || size == 0) return noErr;
    // The smallest limit wins: a claimed length of 200 with a 64-byte buffer copies 31 bytes, and
    // a 20-character name with an 8-byte buffer copies 7, the zero taking the eighth.
    const UInt32 count = std::min({UInt32{m_name.length}, KSV_STRING32::kTextBytes, size - 1});
    char* out = static_cast<char*>(buffer);
    std::memcpy(out, m_name.text, count);
    out[count] = '\0';
    return noErr;
}

// The record is packed from the cached registers as a whole, so callers must bring the cache up to
// date first.
OSStatus CVTR::CreateInitEntryTable(CGenericTransporter* t, UInt32& size) {
    UInt8 record[KSV_CONFIGURATION_SPACE_INIT_ENTRY_VTR_DATA_ARRAY::kBytes];
    KSV_CONFIGURATION_SPACE_INIT_ENTRY_VTR_DATA_ARRAY::PACK_DATA(m_registers, record);
    return ksvhal::WriteInitEntryRecord(t, m_initEntryAbsoluteAddress, record, sizeof record, size);
}

void CVTR::DebugDump() const {
    const Block& r = m_registers;
    KSV_TRACE("VTR %u at %llx: %08x %08x %08x %08x %08x %08x %08x %s", m_position,
              static_cast<unsigned long long>(m_baseAddress), r.nameOffset, r.attach.PACK_QUAD(), r.ispId.PACK_QUAD(),
              r.sequence.PACK_QUAD(), r.subsequence.PACK_QUAD(), r.subformat.PACK_QUAD(), r.error.PACK_QUAD(),
              m_name.GetString().c_str());
}
