/*
 * Turns the device's table image into CPlugLayout objects and routes later stream calls to the one
 * chosen as current. ParseDataBlock walks the image through a bounds-checking Reader and hands
 * each record to ParseLayout, keeping all layouts or none. Parsing leaves nothing current, so
 * SetCurrentPlugLayout has to follow before a forwarded call can succeed. The rate searches,
 * maxima, offset ranges and plug map binding work over the whole table and need no current layout.
 * CreateInitEntryTable needs both a current layout and the init entry address.
 */
#include "CPlugLayoutTable.h"

#include <algorithm>
#include <new>

#include "ByteOrder.h"
#include "CMyTrace.h"
#include "KSVStatus.h"
#include "MacErrors.h"
#include "TarnStatus.h"

// A bounded walk over the table image: every read is checked against the bytes handed in.
class CPlugLayoutTable::Reader {
public:
    // Only borrows the bytes, so the image must outlive the reader.
    Reader(const UInt8* data, UInt32 length) : m_data(data), m_length(length) {}

    // Subtracting cannot wrap, because no method moves the position past the length. With length
    // 20 and position 16, Has(4) holds and Has(5) does not. Adding a large count to the position
    // instead could overflow.
    bool Has(UInt64 bytes) const { return bytes <= m_length - m_position; }
    const UInt8* Here() const { return m_data + m_position; }
    UInt64 Position() const { return m_position; }
    // A refused skip leaves the position where it was, so callers that have not already checked
    // with Has must test the result.
    bool Skip(UInt64 bytes) { return SeekTo(m_position + bytes); }
    bool SeekTo(UInt64 position) {
        if (position > m_length) return false;
        m_position = position;
        return true;
    }
    // On a short image neither the value nor the position changes.
    bool Quadlet(UInt32& value) {
        if (!Has(4)) return false;
        value = QuadletFromBusBytes(Here());
        m_position += 4;
        return true;
    }

private:
    const UInt8* m_data;
    UInt64 m_length;
    UInt64 m_position = 0;
};

CPlugLayoutTable::~CPlugLayoutTable() { Terminate(); }

// Pointers obtained earlier from GetPlugLayout or GetCurrentPlugLayout dangle after this, as the
// table owns the layouts. The current pointer refers into m_layouts and owns nothing, so it is
// dropped along with them.
void CPlugLayoutTable::Terminate() {
    m_pCurrentPlugLayout = nullptr;
    m_layouts.clear();
}

// The old layouts go before the first byte is read, so even a refused image costs the previous
// table.
OSStatus CPlugLayoutTable::ParseDataBlock(const UInt8* data, UInt32 length, const UInt8*) {
    Terminate();
    Reader in(data, length);
    UInt32 count = 0;
    if (!in.Quadlet(count)) return ksvhal::kBadRegisterMap;
    KSV_TRACE("Number of plug laytouts %i", static_cast<int>(count));
    if (count == 0) return kTarnBadState;
    // The count itself is not compared with the image length, yet the loop stays bounded: a layout
    // takes at least 44 bytes (4 for the name offset and 8 for each of five empty sections), so an
    // excessive count soon fails inside ParseLayout.
    for (UInt32 i = 0; i < count; ++i) {
        OSStatus status = noErr;
        // Allocation can fail while creating the layout, while filling it or while growing the
        // vector; one handler turns all three into a status, so that bad_alloc does not reach the
        // caller.
        try {
            auto layout = std::make_unique<CPlugLayout>();
            status = ParseLayout(in, *layout);
            // Only a completely parsed layout enters the table; a partial one is freed when the
            // unique_ptr leaves scope.
            if (status == noErr) m_layouts.push_back(std::move(layout));
        } catch (const std::bad_alloc&) {
            status = memFullErr;
        }
        if (status != noErr) {
            Terminate();
            return status;
        }
    }
    return noErr;
}

// Reads the sections strictly in image order, since each starts where the previous one left the
// reader. On success the reader stands at the next layout's name offset; on failure the layout may
// be half filled and the caller discards it.
OSStatus CPlugLayoutTable::ParseLayout(Reader& in, CPlugLayout& layout) {
    constexpr OSStatus kMalformed = ksvhal::kBadRegisterMap;
    UInt32 value = 0;
    if (!in.Quadlet(value)) return kMalformed;
    layout.SetAddressOffset_PlugLayoutName(value);

    // ISP type entries: each as long as its length byte says, and never shorter than its fixed fields.
    UInt32 count = 0;
    // The skipped quadlet is the section's length; here the entries themselves determine where the
    // section ends.
    if (!in.Skip(4) || !in.Quadlet(count)) return kMalformed;
    for (UInt32 i = 0; i < count; ++i) {
        // The fixed fields must be present before the next two lines read the entry's length and
        // value count out of them.
        if (!in.Has(CISPTypeEntry::kFixedBytes)) return kMalformed;
        // The length is in quadlets, so a length of 5 means 20 bytes.
        const UInt64 entryBytes = 4 * UInt64{CISPTypeEntry::LengthInQuadlets(in.Here())};
        const UInt64 imageBytes = CISPTypeEntry::kFixedBytes + 2 * UInt64{CISPTypeEntry::ValueCount(in.Here())};
        // The entry's stated length and the room its 2-byte values need are separate numbers from
        // the device, so each is checked against the image. The minimum length also keeps the loop
        // moving forward.
        if (entryBytes < CISPTypeEntry::kFixedBytes || !in.Has(entryBytes) || !in.Has(imageBytes)) return kMalformed;
        if (OSStatus status = layout.AddISPPlugTypeEntry(in.Here()); status != noErr) return status;
        // The result can be ignored, as Has(entryBytes) was established above.
        in.Skip(entryBytes);
    }

    // VTR type entries, 8 bytes each.
    if (!in.Skip(4) || !in.Quadlet(count) || !in.Has(UInt64{count} * CVTRTypeEntry::kImageBytes)) return kMalformed;
    for (UInt32 i = 0; i < count; ++i) {
        if (OSStatus status = layout.AddVTRPlugTypeEntry(in.Here()); status != noErr) return status;
        in.Skip(CVTRTypeEntry::kImageBytes);
    }

    // Sync source offsets: the section's length says where the next one begins, and must hold its offsets.
    UInt32 sectionBytes = 0;
    if (!in.Quadlet(sectionBytes)) return kMalformed;
    // Taken before the count is read, because the section length includes the count quadlet.
    const UInt64 next = in.Position() + sectionBytes;
    // The order of the tests matters: once the second passes, sectionBytes is at least 4 and the
    // subtraction cannot wrap. A count of 3 needs 4 + 12 = 16 bytes, so a length of 12 is refused,
    // while 20 is accepted with 4 spare bytes.
    if (!in.Quadlet(count) || 4 + 4 * UInt64{count} > sectionBytes || !in.Has(sectionBytes - 4)) return kMalformed;
    for (UInt32 i = 0; i < count; ++i) {
        layout.AddStartOffsetSyncSource(in.Here());
        in.Skip(4);
    }
    // Jumps over spare bytes after the last offset; the check above already placed this position
    // within the image.
    in.SeekTo(next);

    // Sync group source and sync output module offsets.
    for (auto add : {&CPlugLayout::AddStartOffsetSyncGrpSource, &CPlugLayout::AddStartOffsetSyncOutputModule}) {
        if (!in.Skip(4) || !in.Quadlet(count) || !in.Has(4 * UInt64{count})) return kMalformed;
        for (UInt32 i = 0; i < count; ++i) {
            (layout.*add)(in.Here());
            in.Skip(4);
        }
    }
    return noErr;
}

OSStatus CPlugLayoutTable::SetCurrentPlugLayout(UInt32 index) {
    // Stored before it is tested, so a bad index also drops the previous choice.
    m_pCurrentPlugLayout = GetPlugLayout(index);
    return m_pCurrentPlugLayout != nullptr ? OSStatus{noErr} : OSStatus{kTarnBadState};
}

CPlugLayout* CPlugLayoutTable::GetPlugLayout(UInt32 index) const {
    return index < m_layouts.size() ? m_layouts[index].get() : nullptr;
}

// The caller's index doubles as the loop counter, so on success it already holds the answer.
OSStatus CPlugLayoutTable::FirstPlugLayoutSupportingSFC(UInt32& index, UInt32 rate) const {
    for (index = 0; index < m_layouts.size(); ++index) {
        std::vector<UInt32> rates;
        // A layout that cannot give its rates ends the search instead of being passed over;
        // SupportedSFCs stops at the same place, which keeps the two in agreement.
        if (m_layouts[index]->GetVTRSFCList(true, 0, rates) != noErr) break;
        if (std::find(rates.begin(), rates.end(), rate) != rates.end()) return noErr;
    }
    // The loop leaves the index at the layout where it stopped or at the count, neither of which
    // is an answer.
    index = 0;
    return paramErr;
}

std::vector<UInt32> CPlugLayoutTable::SupportedSFCs() const {
    std::vector<UInt32> all;
    for (const auto& layout : m_layouts) {
        std::vector<UInt32> rates;
        if (layout->GetVTRSFCList(true, 0, rates) != noErr) break;
        all.insert(all.end(), rates.begin(), rates.end());
    }
    // unique removes only adjacent duplicates, so sorting must come first: 48000, 44100, 48000,
    // 96000 becomes 44100, 48000, 96000.
    std::sort(all.begin(), all.end());
    all.erase(std::unique(all.begin(), all.end()), all.end());
    return all;
}

// An empty table gives 0, as it does for GetMaxNumVTRs.
UInt32 CPlugLayoutTable::GetMaxNumISPs() const {
    UInt32 most = 0;
    for (const auto& layout : m_layouts) most = std::max(most, layout->GetMaxNumISPs());
    return most;
}

UInt32 CPlugLayoutTable::GetMaxNumVTRs() const {
    UInt32 most = 0;
    for (const auto& layout : m_layouts) most = std::max(most, layout->GetMaxNumVTRs());
    return most;
}

template <class Min, class Max>
void CPlugLayoutTable::MinMax(UInt32* min, UInt32* max, Min&& lowest, Max&& highest) const {
    *min = 0;
    *max = 0;
    // The first layout seeds both results; otherwise the initial 0 would win every minimum.
    // Minimums of 12 and 8 give 8, and an empty table keeps 0 for both.
    for (std::size_t i = 0; i < m_layouts.size(); ++i) {
        const CPlugLayout& layout = *m_layouts[i];
        *min = i == 0 ? (layout.*lowest)() : std::min(*min, (layout.*lowest)());
        *max = i == 0 ? (layout.*highest)() : std::max(*max, (layout.*highest)());
    }
}

OSStatus CPlugLayoutTable::GetMinMaxSyncSourceOffsets(UInt32* min, UInt32* max) const {
    MinMax(min, max, &CPlugLayout::GetMinSyncSourceOffset, &CPlugLayout::GetMaxSyncSourceOffset);
    return noErr;
}
OSStatus CPlugLayoutTable::GetMinMaxSyncGroupOffsets(UInt32* min, UInt32* max) const {
    MinMax(min, max, &CPlugLayout::GetMinSyncGroupOffset, &CPlugLayout::GetMaxSyncGroupOffset);
    return noErr;
}
OSStatus CPlugLayoutTable::GetMinMaxSyncOutOffsets(UInt32* min, UInt32* max) const {
    MinMax(min, max, &CPlugLayout::GetMinSyncOutOffset, &CPlugLayout::GetMaxSyncOutOffset);
    return noErr;
}

// Binds all layouts, not just the current one. Layouts handled before a failure are not unbound
// here.
OSStatus CPlugLayoutTable::InitialiseISPPlugMaps(CISPSpace* space) {
    for (const auto& layout : m_layouts)
        if (OSStatus status = layout->InitialiseISPPlugMaps(space); status != noErr) return status;
    return noErr;
}

OSStatus CPlugLayoutTable::InitialiseVTRPlugMaps(CVTRSpace* space) {
    for (const auto& layout : m_layouts)
        if (OSStatus status = layout->InitialiseVTRPlugMaps(space); status != noErr) return status;
    return noErr;
}

OSStatus CPlugLayoutTable::CreateInitEntryTable(CGenericTransporter* t, UInt32& size) {
    size = 0;
    // Zero stands for an address not yet set. This is tested before the current layout, so
    // paramErr wins when both are missing.
    if (m_initEntryAbsoluteAddress == 0) return paramErr;
    return Forward([&](CPlugLayout& l) {
        // Handed over on each call, so a changed address or a newly chosen layout takes effect
        // without further setup.
        l.SetInitEntryAbsoluteAddress(m_initEntryAbsoluteAddress);
        return l.CreateInitEntryTable(t, size);
    });
}

// --- Forwarded to the current layout

template <class F>
OSStatus CPlugLayoutTable::Forward(F&& f) const {
    // The callable runs only when a layout is current. Both arms are made OSStatus so that the
    // conditional has one type.
    return m_pCurrentPlugLayout == nullptr ? OSStatus{kTarnBadState} : f(*m_pCurrentPlugLayout);
}

// Supplies the whole body of a forwarding method. Capturing by reference is sound because Forward
// calls the lambda before it returns.
#define KSV_FORWARD(call) return Forward([&](CPlugLayout& l) { return l.call; })

// From here on, a call without a current layout leaves the caller's output arguments untouched, so
// the status must be checked before they are used.
OSStatus CPlugLayoutTable::GetMaxIsochChannels(bool input, UInt32* count) { KSV_FORWARD(GetMaxIsochChannels(input, count)); }
OSStatus CPlugLayoutTable::IsRunning(bool input, bool* running, CGenericTransporter* t) { KSV_FORWARD(IsRunning(input, running, t)); }
OSStatus CPlugLayoutTable::Start(bool input, CGenericTransporter* t) { KSV_FORWARD(Start(input, t)); }
OSStatus CPlugLayoutTable::Stop(bool input, CGenericTransporter* t) { KSV_FORWARD(Stop(input, t)); }
OSStatus CPlugLayoutTable::GetOutputSpeed(UInt32 id, UInt32* speed) { KSV_FORWARD(GetOutputSpeed(id, speed)); }
OSStatus CPlugLayoutTable::SetOutputSpeed(UInt32 id, UInt32 speed, CGenericTransporter* t) { KSV_FORWARD(SetOutputSpeed(id, speed, t)); }
OSStatus CPlugLayoutTable::GetOutputOverhead(UInt32 id, UInt32* overhead) { KSV_FORWARD(GetOutputOverhead(id, overhead)); }
OSStatus CPlugLayoutTable::GetOutputTransferDelay(UInt32 id, UInt32* delay) { KSV_FORWARD(GetOutputTransferDelay(id, delay)); }
OSStatus CPlugLayoutTable::SetOutputTransferDelay(UInt32 id, UInt32 delay, CGenericTransporter* t) {
    KSV_FORWARD(SetOutputTransferDelay(id, delay, t));
}
OSStatus CPlugLayoutTable::GetOutputSYTDelay(UInt32 id, UInt32* delay) { KSV_FORWARD(GetOutputSYTDelay(id, delay)); }
OSStatus CPlugLayoutTable::GetIsochChannel(bool input, UInt32 id, UInt32* channel) {
    KSV_FORWARD(GetIsochChannel(input, id, channel));
}
OSStatus CPlugLayoutTable::SetIsochChannel(bool input, UInt32 id, UInt32 channel, CGenericTransporter* t) {
    KSV_FORWARD(SetIsochChannel(input, id, channel, t));
}
OSStatus CPlugLayoutTable::GetEventTypeList(bool input, UInt32 id, std::vector<UInt32>& list) {
    KSV_FORWARD(GetEventTypeList(input, id, list));
}
OSStatus CPlugLayoutTable::GetSFCList(bool input, UInt32 id, std::vector<UInt32>& list) { KSV_FORWARD(GetSFCList(input, id, list)); }
OSStatus CPlugLayoutTable::GetEventType(bool input, UInt32 id, UInt32* type) { KSV_FORWARD(GetEventType(input, id, type)); }
OSStatus CPlugLayoutTable::SetEventType(bool input, UInt32 id, UInt32 type, CGenericTransporter* t) {
    KSV_FORWARD(SetEventType(input, id, type, t));
}
OSStatus CPlugLayoutTable::GetSequenceTypeList(bool input, UInt32 id, std::vector<UInt32>& list) {
    KSV_FORWARD(GetSequenceTypeList(input, id, list));
}
OSStatus CPlugLayoutTable::GetMaxSequences(bool input, UInt32 id, UInt32 type, UInt32* count) {
    KSV_FORWARD(GetMaxSequences(input, id, type, count));
}
OSStatus CPlugLayoutTable::GetNumSequences(bool input, UInt32 id, UInt32 type, UInt32* count) {
    KSV_FORWARD(GetNumSequences(input, id, type, count));
}
OSStatus CPlugLayoutTable::GetSequenceDataTypeList(bool input, UInt32 id, UInt32 type, UInt32 seq,
                                                   std::vector<UInt32>& list) {
    KSV_FORWARD(GetSequenceDataTypeList(input, id, type, seq, list));
}
OSStatus CPlugLayoutTable::GetSequenceDataType(bool input, UInt32 id, UInt32 type, UInt32 seq, UInt32* dataType) {
    KSV_FORWARD(GetSequenceDataType(input, id, type, seq, dataType));
}
OSStatus CPlugLayoutTable::SetSequenceDataType(bool input, UInt32 id, UInt32 type, UInt32 seq, UInt32 dataType,
                                               CGenericTransporter* t) {
    KSV_FORWARD(SetSequenceDataType(input, id, type, seq, dataType, t));
}
OSStatus CPlugLayoutTable::GetSequenceNumber(bool input, UInt32 id, UInt32 type, UInt32 seq, UInt32* number) {
    KSV_FORWARD(GetSequenceNumber(input, id, type, seq, number));
}
OSStatus CPlugLayoutTable::SetSequenceNumber(bool input, UInt32 id, UInt32 type, UInt32 seq, UInt32 number,
                                             CGenericTransporter* t) {
    KSV_FORWARD(SetSequenceNumber(input, id, type, seq, number, t));
}
OSStatus CPlugLayoutTable::GetMaxSubsequences(bool input, UInt32 id, UInt32 type, UInt32 seq, UInt32* count) {
    KSV_FORWARD(GetMaxSubsequences(input, id, type, seq, count));
}
OSStatus CPlugLayoutTable::GetNumSubsequences(bool input, UInt32 id, UInt32 type, UInt32 seq, UInt32* count) {
    KSV_FORWARD(GetNumSubsequences(input, id, type, seq, count));
}
OSStatus CPlugLayoutTable::GetSubsequenceNumber(bool input, UInt32 id, UInt32 type, UInt32 seq, UInt32 sub,
                                                UInt32* number) {
    KSV_FORWARD(GetSubsequenceNumber(input, id, type, seq, sub, number));
}
OSStatus CPlugLayoutTable::SetSubsequenceNumber(bool input, UInt32 id, UInt32 type, UInt32 seq, UInt32 sub,
                                                UInt32 number, CGenericTransporter* t) {
    KSV_FORWARD(SetSubsequenceNumber(input, id, type, seq, sub, number, t));
}
OSStatus CPlugLayoutTable::GetSequenceInfo_Name(bool input, UInt32 id, UInt32 type, UInt32 seq, UInt32 sub,
                                                void* buffer, UInt32 size) {
    KSV_FORWARD(GetSequenceInfo_Name(input, id, type, seq, sub, buffer, size));
}
OSStatus CPlugLayoutTable::GetSequenceInfo_Status(bool input, UInt32 id, UInt32 type, UInt32 seq, UInt32 sub,
                                                  UInt32* status, CGenericTransporter* t) {
    KSV_FORWARD(GetSequenceInfo_Status(input, id, type, seq, sub, status, t));
}
OSStatus CPlugLayoutTable::GetOutputBandwidth(UInt32 id, UInt32* bandwidth) { KSV_FORWARD(GetOutputBandwidth(id, bandwidth)); }
OSStatus CPlugLayoutTable::SetOutputBandwidth(UInt32 id, UInt32 bandwidth, CGenericTransporter* t) {
    KSV_FORWARD(SetOutputBandwidth(id, bandwidth, t));
}
OSStatus CPlugLayoutTable::IsIsochChannelInUse(UInt32 channel, bool* inUse, CISP*& isp) {
    KSV_FORWARD(IsIsochChannelInUse(channel, inUse, isp));
}
OSStatus CPlugLayoutTable::IsISPInUseByVTR(UInt32 ispIndex, bool* inUse) { KSV_FORWARD(IsISPInUseByVTR(ispIndex, inUse)); }
OSStatus CPlugLayoutTable::GetSyncOutID(UInt32* id) { KSV_FORWARD(GetSyncOutID(id)); }
OSStatus CPlugLayoutTable::GetIsochIDFromISPIX(bool input, UInt32 ispIndex, UInt32* id) {
    KSV_FORWARD(GetIsochIDFromISPIX(input, ispIndex, id));
}
OSStatus CPlugLayoutTable::GetISPIXFromIsochID(bool input, UInt32 id, UInt32* ispIndex) {
    KSV_FORWARD(GetISPIXFromIsochID(input, id, ispIndex));
}
// Asks the current layout only, whereas FirstPlugLayoutSupportingSFC and SupportedSFCs query the
// layouts directly.
OSStatus CPlugLayoutTable::GetVTRSFCList(bool input, UInt32 id, std::vector<UInt32>& list) {
    KSV_FORWARD(GetVTRSFCList(input, id, list));
}

#undef KSV_FORWARD

// Written out because Forward can return only a status, not a pointer.
CISP* CPlugLayoutTable::GetISPFromIsochID(bool input, UInt32 id) const {
    return m_pCurrentPlugLayout == nullptr ? nullptr : m_pCurrentPlugLayout->GetISPFromIsochID(input, id);
}
