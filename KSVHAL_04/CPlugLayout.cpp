/*
 * Keeps the type entries of one stream configuration and forwards requests to the entry that
 * answers them. Entries stay in the order the parser adds them, and that order matters: a lookup
 * takes the first match, input VTR numbers count through the list, and init entries are laid out
 * along it. Sequence requests need both kinds of entry, because a stream id is checked against the
 * ISP entry before a VTR entry is chosen. Capacity, sync offset ranges and the init table are
 * worked out from the stored lists on each call.
 */
#include "CPlugLayout.h"

#include <algorithm>
#include <new>

#include "ByteOrder.h"
#include "ITarnPlug.h"
#include "MacErrors.h"

namespace {

// An empty list has no element to dereference, so it answers 0. A caller cannot tell that from a
// real offset of 0.
UInt32 Smallest(const std::vector<UInt32>& list) {
    return list.empty() ? 0 : *std::min_element(list.begin(), list.end());
}
UInt32 Largest(const std::vector<UInt32>& list) {
    return list.empty() ? 0 : *std::max_element(list.begin(), list.end());
}

// The blocks a run of type entries needs: the entry with the greatest start index (the later on a tie) gives
// its start index plus its plugs.
template <class Entries>
UInt32 BlocksNeeded(const Entries& entries) {
    UInt32 greatestStart = 0;
    UInt32 result = 0;
    for (const auto& entry : entries) {
        // The strict comparison lets an entry that starts at 0 set the result; skipping equal
        // starts would give 0 blocks for a layout with that entry alone. The order of entries with
        // different starts does not matter: (start 0, 2 plugs) and (start 2, 4 plugs) give 2 + 4 =
        // 6 either way round.
        if (entry->GetStartIndex() < greatestStart) continue;
        greatestStart = entry->GetStartIndex();
        result = entry->GetStartIndex() + entry->GetNumberOfPlugs();
    }
    return result;
}

}  // namespace

CPlugLayout::~CPlugLayout() { Terminate(); }

// Destroys the entries, so a raw entry pointer taken from one of the lookups must not be kept
// across this call. The sync offset lists, the name offset and the init-entry address keep their
// values.
void CPlugLayout::Terminate() {
    m_vtrEntries.clear();
    m_ispEntries.clear();
}

OSStatus CPlugLayout::AddISPPlugTypeEntry(const UInt8* image) {
    try {
        m_ispEntries.push_back(std::make_unique<CISPTypeEntry>(image));
    } catch (const std::bad_alloc&) {
        // Either the entry or the growth of the vector may have run out of memory. The entries of
        // both kinds go, not just the new one, so a partly built layout never answers requests.
        // Other exceptions pass through to the caller.
        Terminate();
        return memFullErr;
    }
    return noErr;
}

OSStatus CPlugLayout::AddVTRPlugTypeEntry(const UInt8* image) {
    try {
        m_vtrEntries.push_back(std::make_unique<CVTRTypeEntry>(image));
    } catch (const std::bad_alloc&) {
        Terminate();
        return memFullErr;
    }
    return noErr;
}

// The quadlet is converted from bus byte order before it is stored, so the minimum and maximum
// below compare plain host numbers.
void CPlugLayout::AddStartOffsetSyncSource(const UInt8* quadlet) {
    m_syncSourceOffsets.push_back(QuadletFromBusBytes(quadlet));
}
void CPlugLayout::AddStartOffsetSyncGrpSource(const UInt8* quadlet) {
    m_syncGroupOffsets.push_back(QuadletFromBusBytes(quadlet));
}
void CPlugLayout::AddStartOffsetSyncOutputModule(const UInt8* quadlet) {
    m_syncOutOffsets.push_back(QuadletFromBusBytes(quadlet));
}

// --- Routing

CISPTypeEntry* CPlugLayout::FirstISPEntry(bool input) const {
    // Insertion order decides. A second ISP entry of the same direction is not reached through
    // this lookup; only the loops over the whole list see it. The layout keeps ownership of the
    // returned entry.
    for (const auto& entry : m_ispEntries)
        if (entry->IsInput() == input) return entry.get();
    return nullptr;
}

CVTRTypeEntry* CPlugLayout::FirstVTREntry(bool input) const {
    for (const auto& entry : m_vtrEntries)
        if (entry->IsInput() == input) return entry.get();
    return nullptr;
}

CVTRTypeEntry* CPlugLayout::FirstVTREntry(bool input, UInt32 type) const {
    // A direction may hold several VTR entries for different sequence types, so the entry itself
    // is asked whether it carries this one. If two do, the one added first wins.
    for (const auto& entry : m_vtrEntries)
        if (entry->IsInput() == input && entry->IsSequenceTypeSupported(type)) return entry.get();
    return nullptr;
}

template <class F>
OSStatus CPlugLayout::OnISPEntry(bool input, F&& f) const {
    CISPTypeEntry* entry = FirstISPEntry(input);
    // A missing entry is reported as success and f does not run. Callers that read an output
    // afterwards must set it beforehand, since the status does not tell the two cases apart.
    return entry == nullptr ? OSStatus{noErr} : f(*entry);
}

template <class F>
OSStatus CPlugLayout::OnVTREntry(bool input, UInt32 id, UInt32 type, F&& f) const {
    // The id is checked first, against the plugs of the ISP entry. With 2 plugs, id 2 gives
    // paramErr whatever the type, while id 1 with a type that no VTR entry carries gives noErr and
    // f does not run. A direction without an ISP entry refuses every id.
    if (!IsIsochIDValid(input, id)) return paramErr;
    CVTRTypeEntry* entry = FirstVTREntry(input, type);
    return entry == nullptr ? OSStatus{noErr} : f(*entry);
}

// --- Streams

OSStatus CPlugLayout::SetEventType(bool input, UInt32 id, UInt32 type, CGenericTransporter* t) {
    // The lambda may capture by reference because OnISPEntry runs it before returning. This and
    // the forwards below hand the arguments to the entry as they come and return its status
    // unchanged.
    return OnISPEntry(input, [&](CISPTypeEntry& e) { return e.SetEventType(id, type, t); });
}
OSStatus CPlugLayout::GetEventType(bool input, UInt32 id, UInt32* type) {
    return OnISPEntry(input, [&](CISPTypeEntry& e) { return e.GetEventType(id, type); });
}
OSStatus CPlugLayout::GetEventTypeList(bool input, UInt32 id, std::vector<UInt32>& list) {
    return OnISPEntry(input, [&](CISPTypeEntry& e) { return e.GetEventTypeList(id, list); });
}
OSStatus CPlugLayout::GetSFCList(bool input, UInt32 id, std::vector<UInt32>& list) {
    return OnISPEntry(input, [&](CISPTypeEntry& e) { return e.GetSFCList(id, list); });
}
OSStatus CPlugLayout::SetIsochChannel(bool input, UInt32 id, UInt32 channel, CGenericTransporter* t) {
    return OnISPEntry(input, [&](CISPTypeEntry& e) { return e.SetIsochChannel(id, channel, t); });
}
OSStatus CPlugLayout::GetIsochChannel(bool input, UInt32 id, UInt32* channel) {
    return OnISPEntry(input, [&](CISPTypeEntry& e) { return e.GetIsochChannel(id, channel); });
}
// Start, Stop and IsRunning take no stream id: they address the direction's first ISP entry as a
// whole.
OSStatus CPlugLayout::Start(bool input, CGenericTransporter* t) {
    return OnISPEntry(input, [&](CISPTypeEntry& e) { return e.Start(t); });
}
OSStatus CPlugLayout::Stop(bool input, CGenericTransporter* t) {
    return OnISPEntry(input, [&](CISPTypeEntry& e) { return e.Stop(t); });
}
OSStatus CPlugLayout::IsRunning(bool input, bool* running, CGenericTransporter* t) {
    return OnISPEntry(input, [&](CISPTypeEntry& e) { return e.IsRunning(running, t); });
}
OSStatus CPlugLayout::GetISPIXFromIsochID(bool input, UInt32 id, UInt32* ispIndex) {
    return OnISPEntry(input, [&](CISPTypeEntry& e) { return e.GetISPIXFromIsochID(id, ispIndex); });
}
OSStatus CPlugLayout::GetIsochIDFromISPIX(bool input, UInt32 ispIndex, UInt32* id) {
    return OnISPEntry(input, [&](CISPTypeEntry& e) { return e.GetIsochIDFromISPIX(ispIndex, id); });
}
OSStatus CPlugLayout::GetMaxIsochChannels(bool input, UInt32* count) {
    return OnISPEntry(input, [&](CISPTypeEntry& e) {
        *count = e.GetNumberOfPlugs();
        // The explicit OSStatus fixes the type the lambda returns, to match the other branch in
        // OnISPEntry.
        return OSStatus{noErr};
    });
}
OSStatus CPlugLayout::GetOutputSYTDelay(UInt32 id, UInt32* delay) {
    return OnISPEntry(false, [&](CISPTypeEntry& e) { return e.GetSYTDelay(id, delay); });
}
// The transfer delay is the entry's SYT offset, here and in the getter below. GetOutputSYTDelay
// asks the entry for a different value, so the two are not interchangeable.
OSStatus CPlugLayout::SetOutputTransferDelay(UInt32 id, UInt32 delay, CGenericTransporter* t) {
    return OnISPEntry(false, [&](CISPTypeEntry& e) { return e.SetSYTOffset(id, delay, t); });
}
OSStatus CPlugLayout::GetOutputTransferDelay(UInt32 id, UInt32* delay) {
    return OnISPEntry(false, [&](CISPTypeEntry& e) { return e.GetSYTOffset(id, delay); });
}
OSStatus CPlugLayout::GetOutputOverhead(UInt32 id, UInt32* overhead) {
    return OnISPEntry(false, [&](CISPTypeEntry& e) { return e.GetOutputOverhead(id, overhead); });
}
OSStatus CPlugLayout::SetOutputSpeed(UInt32 id, UInt32 speed, CGenericTransporter* t) {
    return OnISPEntry(false, [&](CISPTypeEntry& e) { return e.SetOutputSpeed(id, speed, t); });
}
OSStatus CPlugLayout::GetOutputSpeed(UInt32 id, UInt32* speed) {
    return OnISPEntry(false, [&](CISPTypeEntry& e) { return e.GetOutputSpeed(id, speed); });
}
OSStatus CPlugLayout::SetOutputBandwidth(UInt32 id, UInt32 bandwidth, CGenericTransporter* t) {
    // This check changes the answer for a layout without an output ISP entry: the bandwidth calls
    // give paramErr there, where the other output calls give noErr.
    if (!IsIsochIDValid(false, id)) return paramErr;
    return OnISPEntry(false, [&](CISPTypeEntry& e) { return e.SetOutputBandwidth(id, bandwidth, t); });
}
OSStatus CPlugLayout::GetOutputBandwidth(UInt32 id, UInt32* bandwidth) {
    if (!IsIsochIDValid(false, id)) return paramErr;
    return OnISPEntry(false, [&](CISPTypeEntry& e) { return e.GetOutputBandwidth(id, bandwidth); });
}

bool CPlugLayout::IsIsochIDValid(bool input, UInt32 id) const {
    const CISPTypeEntry* entry = FirstISPEntry(input);
    // The id is unsigned, so the upper bound is enough: 4 plugs accept ids 0 to 3. Without an
    // entry no id is valid.
    return entry != nullptr && id < entry->GetNumberOfPlugs();
}

CISP* CPlugLayout::GetISPFromIsochID(bool input, UInt32 id) const {
    // A valid id implies that the entry exists, so the second lookup needs no null check.
    return IsIsochIDValid(input, id) ? FirstISPEntry(input)->GetPlug(id) : nullptr;
}

OSStatus CPlugLayout::IsIsochChannelInUse(UInt32 channel, bool* inUse, CISP*& isp) {
    *inUse = false;
    for (const auto& entry : m_ispEntries) {
        if (!entry->IsInput()) continue;
        if (OSStatus status = entry->IsIsochChannelInUse(channel, inUse, isp); status != noErr) return status;
        // Stopping at the first hit keeps a later entry from overwriting the flag and the port
        // already found. Without a hit this method itself leaves isp alone.
        if (*inUse) break;
    }
    return noErr;
}

OSStatus CPlugLayout::IsISPInUseByVTR(UInt32 ispIndex, bool* inUse) {
    *inUse = false;
    for (const auto& entry : m_vtrEntries) {
        // Output VTR entries are passed over, so an ISP index used only by them is not reported
        // here.
        if (!entry->IsInput()) continue;
        if (OSStatus status = entry->IsISPInUseByVTR(ispIndex, inUse); status != noErr) return status;
        if (*inUse) break;
    }
    return noErr;
}

OSStatus CPlugLayout::GetSyncOutID(UInt32* id) {
    // The front entry is the one added first. With no entries the answer is noErr and id keeps the
    // caller's value.
    return m_ispEntries.empty() ? OSStatus{noErr} : m_ispEntries.front()->GetSyncOutID(id);
}

OSStatus CPlugLayout::InitialiseISPPlugMaps(CISPSpace* space) {
    // The first failure ends the loop. Entries before it have already been initialised and are not
    // rolled back.
    for (const auto& entry : m_ispEntries)
        if (OSStatus status = entry->InitialisePlugMap(space); status != noErr) return status;
    return noErr;
}

OSStatus CPlugLayout::InitialiseVTRPlugMaps(CVTRSpace* space) {
    for (const auto& entry : m_vtrEntries)
        if (OSStatus status = entry->InitialisePlugMap(space); status != noErr) return status;
    return noErr;
}

UInt32 CPlugLayout::GetMaxNumISPs() const { return BlocksNeeded(m_ispEntries); }
UInt32 CPlugLayout::GetMaxNumVTRs() const { return BlocksNeeded(m_vtrEntries); }

// --- Sequences

OSStatus CPlugLayout::GetMaxSequences(bool input, UInt32 id, UInt32 type, UInt32* count) {
    *count = 0;
    // The count was zeroed before the id check, so it reads 0 both for an invalid id and for a
    // type that no entry carries.
    return OnVTREntry(input, id, type, [&](CVTRTypeEntry& e) { return e.GetMaxSequences(id, type, count); });
}
OSStatus CPlugLayout::GetNumSequences(bool input, UInt32 id, UInt32 type, UInt32* count) {
    *count = 0;
    return OnVTREntry(input, id, type, [&](CVTRTypeEntry& e) { return e.GetNumSequences(id, type, count); });
}
OSStatus CPlugLayout::GetSequenceDataTypeList(bool input, UInt32 id, UInt32 type, UInt32 seq,
                                              std::vector<UInt32>& list) {
    return OnVTREntry(input, id, type,
                      [&](CVTRTypeEntry& e) { return e.GetSequenceDataTypeList(id, type, seq, list); });
}
OSStatus CPlugLayout::GetSequenceDataType(bool input, UInt32 id, UInt32 type, UInt32 seq, UInt32* dataType) {
    *dataType = VelmorTarn::kDataTypeNone;
    // The preset gives callers a defined data type when the id is refused or no VTR entry carries
    // the sequence type.
    return OnVTREntry(input, id, type,
                      [&](CVTRTypeEntry& e) { return e.GetSequenceDataType(id, type, seq, dataType); });
}
OSStatus CPlugLayout::SetSequenceDataType(bool input, UInt32 id, UInt32 type, UInt32 seq, UInt32 dataType,
                                          CGenericTransporter* t) {
    return OnVTREntry(input, id, type,
                      [&](CVTRTypeEntry& e) { return e.SetSequenceDataType(id, type, seq, dataType, t); });
}
OSStatus CPlugLayout::GetSequenceNumber(bool input, UInt32 id, UInt32 type, UInt32 seq, UInt32* number) {
    // Nothing is preset here, unlike the counts above: on a refused id or a missing entry, number
    // keeps what the caller put there.
    return OnVTREntry(input, id, type, [&](CVTRTypeEntry& e) { return e.GetSequenceNumber(id, type, seq, number); });
}
OSStatus CPlugLayout::SetSequenceNumber(bool input, UInt32 id, UInt32 type, UInt32 seq, UInt32 number,
                                        CGenericTransporter* t) {
    return OnVTREntry(input, id, type,
                      [&](CVTRTypeEntry& e) { return e.SetSequenceNumber(id, type, seq, number, t); });
}
OSStatus CPlugLayout::GetMaxSubsequences(bool input, UInt32 id, UInt32 type, UInt32 seq, UInt32* count) {
    return OnVTREntry(input, id, type, [&](CVTRTypeEntry& e) { return e.GetMaxSubsequences(id, type, seq, count); });
}
OSStatus CPlugLayout::GetNumSubsequences(bool input, UInt32 id, UInt32 type, UInt32 seq, UInt32* count) {
    return OnVTREntry(input, id, type, [&](CVTRTypeEntry& e) { return e.GetNumSubsequences(id, type, seq, count); });
}
OSStatus CPlugLayout::GetSubsequenceNumber(bool input, UInt32 id, UInt32 type, UInt32 seq, UInt32 sub,
                                           UInt32* number) {
    return OnVTREntry(input, id, type,
                      [&](CVTRTypeEntry& e) { return e.GetSubsequenceNumber(id, type, seq, sub, number); });
}
OSStatus CPlugLayout::SetSubsequenceNumber(bool input, UInt32 id, UInt32 type, UInt32 seq, UInt32 sub,
                                           UInt32 number, CGenericTransporter* t) {
    return OnVTREntry(input, id, type,
                      [&](CVTRTypeEntry& e) { return e.SetSubsequenceNumber(id, type, seq, sub, number, t); });
}
OSStatus CPlugLayout::GetSequenceInfo_Name(bool input, UInt32 id, UInt32 type, UInt32 seq, UInt32 sub, void* buffer,
                                           UInt32 size) {
    // When no entry carries the type, the buffer is not written although the answer is noErr, so
    // the caller should clear it first.
    return OnVTREntry(input, id, type,
                      [&](CVTRTypeEntry& e) { return e.GetSequenceInfo_Name(id, type, seq, sub, buffer, size); });
}

OSStatus CPlugLayout::GetSequenceInfo_Status(bool input, UInt32 id, UInt32 type, UInt32 seq, UInt32 sub,
                                             UInt32* status, CGenericTransporter* t) {
    // The check comes before the status is cleared, so a refused id leaves the caller's value.
    // Past this point a failing query leaves the status at 0, because the result is stored only
    // after both parts are known.
    if (!IsIsochIDValid(input, id)) return paramErr;
    *status = 0;
    // Both parts start at 0 so that one which is not queried adds no bits. For example, 0x1 from
    // the VTR and 0x4 from the port give 0x5, while an output stream reports the port's bits
    // alone.
    UInt32 vtrPart = 0;
    UInt32 ispPart = 0;
    if (input) {
        if (CVTRTypeEntry* entry = FirstVTREntry(true, type); entry != nullptr) {
            if (OSStatus s = entry->GetSequenceInfo_Status(id, type, seq, sub, &vtrPart, t); s != noErr) return s;
        }
    }
    if (CISPTypeEntry* entry = FirstISPEntry(input); entry != nullptr) {
        // Only received MIDI uses the separate port query; an output stream of the MIDI type takes
        // the ordinary one.
        const OSStatus s = input && type == CVTRTypeEntry::kMIDI ? entry->GetSequenceInfo_StatusForRxMIDI(id, &ispPart, t)
                                                                 : entry->GetSequenceInfo_Status(id, &ispPart, t);
        if (s != noErr) return s;
    }
    *status = vtrPart | ispPart;
    return noErr;
}

OSStatus CPlugLayout::GetSequenceTypeList(bool input, UInt32 id, std::vector<UInt32>& list) {
    list.clear();
    // The list is already empty at this point, so a refused id does not leave old types in it.
    if (!IsIsochIDValid(input, id)) return paramErr;
    // One item is added per matching VTR entry, in table order, so a type carried by two entries
    // appears twice.
    for (const auto& entry : m_vtrEntries)
        if (entry->IsInput() == input) list.push_back(entry->GetSequenceType());
    return noErr;
}

OSStatus CPlugLayout::GetVTRSFCList(bool input, UInt32 id, std::vector<UInt32>& list) {
    if (!IsIsochIDValid(input, id)) return paramErr;
    // The lookup without a type is used, so the rates come from whichever VTR entry of the
    // direction was added first.
    CVTRTypeEntry* entry = FirstVTREntry(input);
    return entry == nullptr ? OSStatus{noErr} : entry->GetSFCList(id, list);
}

// --- Input VTR numbering

CVTRTypeEntry* CPlugLayout::InputVTREntry(UInt32 index, UInt32& local) const {
    // Counts the input plugs passed so far, in 64 bits so that adding a plug count cannot wrap and
    // spoil the comparison. With input entries of 2 and 3 plugs, index 3 fails 3 < 2, then passes
    // 3 < 5 and becomes local index 3 - 2 = 1. Index 5 falls past the end and gives null, with
    // local left as it was.
    UInt64 before = 0;
    for (const auto& entry : m_vtrEntries) {
        // Output entries take no numbers, so their place among the input entries does not shift
        // the numbering.
        if (!entry->IsInput()) continue;
        if (index < before + entry->GetNumberOfPlugs()) {
            local = static_cast<UInt32>(index - before);
            return entry.get();
        }
        before += entry->GetNumberOfPlugs();
    }
    return nullptr;
}

UInt32 CPlugLayout::GetMaxNumInputVTRs() const {
    // This total is the exclusive limit for the index of the two methods below: entries of 2 and 3
    // plugs give 5, so indexes 0 to 4 are valid.
    UInt32 total = 0;
    for (const auto& entry : m_vtrEntries)
        if (entry->IsInput()) total += entry->GetNumberOfPlugs();
    return total;
}

CVTR* CPlugLayout::GetInputVTR(UInt32 index) const {
    UInt32 local = 0;
    const CVTRTypeEntry* entry = InputVTREntry(index, local);
    // The local index has already been shown to lie below the entry's plug count; an index beyond
    // the last input VTR gives null.
    return entry == nullptr ? nullptr : entry->GetPlug(local);
}

UInt32 CPlugLayout::GetInputVTRSequenceType(UInt32 index) const {
    UInt32 local = 0;
    const CVTRTypeEntry* entry = InputVTREntry(index, local);
    // An index out of range gives the kNoSequenceType marker, so callers must test for it before
    // using the type.
    return entry == nullptr ? CVTRTypeEntry::kNoSequenceType : entry->GetSequenceType();
}

// --- Sync offsets

UInt32 CPlugLayout::GetMinSyncSourceOffset() const { return Smallest(m_syncSourceOffsets); }
UInt32 CPlugLayout::GetMaxSyncSourceOffset() const { return Largest(m_syncSourceOffsets); }
UInt32 CPlugLayout::GetMinSyncGroupOffset() const { return Smallest(m_syncGroupOffsets); }
UInt32 CPlugLayout::GetMaxSyncGroupOffset() const { return Largest(m_syncGroupOffsets); }
UInt32 CPlugLayout::GetMinSyncOutOffset() const { return Smallest(m_syncOutOffsets); }
UInt32 CPlugLayout::GetMaxSyncOutOffset() const { return Largest(m_syncOutOffsets); }

// --- Init entries

OSStatus CPlugLayout::CreateInitEntryTable(CGenericTransporter* t, UInt32& size) {
    // Zero stands for an address that was not set. The call stops before size is touched or
    // anything is written.
    if (m_initEntryAbsoluteAddress == 0) return paramErr;
    size = 0;
    // A running copy is advanced, so the layout's own address stays put and a repeated call starts
    // at the same place.
    UInt64 address = m_initEntryAbsoluteAddress;
    // The generic parameter lets one lambda serve both vectors. It captures address and size by
    // reference, so the second call continues where the first ended.
    auto write = [&](auto& entries) {
        for (auto& entry : entries) {
            // Each entry gets its address before it writes, and the next address depends on the
            // bytes it reports. From 0x1000, VTR entries of 12 and 24 bytes go to 0x1000 and
            // 0x100C, and the first ISP entry to 0x1024.
            entry->SetInitEntryAbsoluteAddress(address);
            UInt32 n = 0;
            // On failure size counts only the entries completed before this one, and what they
            // wrote stays in place.
            if (OSStatus status = entry->CreateInitEntryTable(t, n); status != noErr) return status;
            size += n;
            address += n;
        }
        return OSStatus{noErr};
    };
    // VTR entries must go first: their total length determines where the ISP entries begin. If one
    // fails, no ISP entry is written.
    if (OSStatus status = write(m_vtrEntries); status != noErr) return status;
    return write(m_ispEntries);
}
