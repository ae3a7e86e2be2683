/*
 * Turns the sync part of a device's register map into three owned lists of sources, groups and
 * outputs, then answers questions about a sync output and changes its clocking. Parsing comes
 * first, and the base address must be set before it, because each element gets its device address
 * while it is parsed. Most later calls go through FollowChain, which walks by list position from
 * output to group to selected source. A change picks a source from the list and has that source
 * and the group write their own registers through the transporter passed in.
 */
#include "CSyncSpace.h"

#include <new>

#include "CMyTrace.h"
#include "KSVISPRegisters.h"
#include "KSVRates.h"
#include "KSVStatus.h"
#include "MacErrors.h"
#include "TarnStatus.h"

namespace {

// Whether a block of `bytes` at `offset` lies in the `available` bytes read.
bool Fits(UInt64 offset, UInt64 bytes, UInt32 available) { return offset + bytes <= available; }

// The source's supported rates are a bit mask indexed by RateBit. A rate outside the list maps to
// kOtherRateBit and counts as unsupported even when the mask has that bit set.
bool Supports(const CSyncSrc& source, UInt32 rate) {
    const UInt32 bit = ksvhal::RateBit(rate);
    return bit != ksvhal::kOtherRateBit && ((source.GetSyncSrcSprtSfc().value >> bit) & 1) != 0;
}

UInt32 ModeOf(const CSyncSrc& source) {
    UInt32 mode = 0;
    source.GetSyncSrcMode(&mode);
    return mode;
}

// The source's rate in Hz, 0 when it names none.
UInt32 RateOf(const CSyncSrc& source) {
    UInt32 rate = 0;
    source.GetSynchSrcSFC(&rate);
    return rate;
}

}  // namespace

CSyncSpace::~CSyncSpace() { Terminate(); }

// Besides the destructor, the Add methods and the group parse call this when memory runs out, so
// one failed element empties the lists of the other kinds too. Element pointers obtained earlier,
// from FindSyncSrc for example, dangle afterwards. The two base addresses are kept.
void CSyncSpace::Terminate() {
    m_sources.clear();
    m_groups.clear();
    m_outputs.clear();
}

// --- Parsing

OSStatus CSyncSpace::ParseDataBlock_SyncSources(const UInt8* area, UInt32 available, UInt32 min, UInt32 max,
                                                const UInt8* coreBlock, UInt32 coreSize) {
    if (min > max) return kTarnBadState;
    m_sources.clear();
    // max is the offset of the last block, not the end of the area, so the bound is inclusive: min
    // equal to max parses one block.
    for (UInt64 offset = min; offset <= max; offset += KSV_SYNC_SRC_REGISTER_BLOCK_ENTRY::kBytes) {
        // The sum is made in 64 bits and so cannot wrap: offset 0xFFFFFFF0 plus 0x20 bytes gives
        // 0x100000010, which is above whatever a 32-bit available can hold.
        if (!Fits(offset, KSV_SYNC_SRC_REGISTER_BLOCK_ENTRY::kBytes, available)) {
            m_sources.clear();
            return ksvhal::kBadRegisterMap;
        }
        KSV_SYNC_SRC_REGISTER_BLOCK_ENTRY block;
        block.Unpack(area + offset);
        KSV_STRING32 name;
        // nameOffset counts from the start of the core block, not from area. Comparing it with
        // coreSize first keeps the unsigned subtraction from going below zero, and subtracting
        // instead of adding keeps a huge offset from wrapping into range.
        if (block.nameOffset <= coreSize && coreSize - block.nameOffset >= KSV_STRING32::kImageBytes) {
            name = coreBlock + block.nameOffset;
        }
        if (OSStatus status = AddSyncSrc(&block, name, m_baseAddress + offset); status != noErr) return status;
    }
    return noErr;
}

// Group blocks vary in length, a header followed by 4 bytes per input, so a block's start is known
// only once the one before it has been walked. The loop succeeds when a complete block ends beyond
// max; both breaks lead to the cleanup at the end.
OSStatus CSyncSpace::ParseDataBlock_SyncGroups(const UInt8* area, UInt32 available, UInt32 min, UInt32 max) {
    if (min > max) return kTarnBadState;
    m_groups.clear();
    UInt64 offset = min;
    do {
        KSV_SYNC_GRPSRC_REGISTER_BLOCK_ENTRY_HDR header;
        if (!Fits(offset, KSV_SYNC_GRPSRC_REGISTER_BLOCK_ENTRY_HDR::kBytes, available)) break;
        header.Unpack(area + offset);
        const UInt32 inputs = header.numInputs.value;
        // The whole block is checked before a group is made for it, so the input loop needs no
        // check of its own. The widening matters: 0x40000000 inputs times 4 would be 0 in 32 bits
        // and would pass.
        if (!Fits(offset, KSV_SYNC_GRPSRC_REGISTER_BLOCK_ENTRY_HDR::kBytes + 4 * UInt64{inputs}, available)) break;
        CSyncGrpSrc* group = AddSyncGrpSrc(&header, m_baseAddress + offset);
        if (group == nullptr) return memFullErr;
        offset += KSV_SYNC_GRPSRC_REGISTER_BLOCK_ENTRY_HDR::kBytes;
        // offset moves along with the inputs and ends at the header of the next block, or past max
        // after the last one.
        for (UInt32 i = 0; i < inputs; ++i, offset += 4) {
            KSV_SYNC_GRPSRC_SRC_ID_REGISTER_ENTRY id;
            id = QuadletFromBusBytes(area + offset);
            try {
                group->AddSrcID(id);
            } catch (const std::bad_alloc&) {
                // This destroys the group that is being filled as well, so group must not be used
                // after it.
                Terminate();
                return memFullErr;
            }
        }
        if (offset > max) return noErr;
    } while (true);
    m_groups.clear();
    return ksvhal::kBadRegisterMap;
}

OSStatus CSyncSpace::ParseDataBlock_SyncOutputs(const UInt8* area, UInt32 available, UInt32 min, UInt32 max) {
    if (min > max) return kTarnBadState;
    m_outputs.clear();
    for (UInt64 offset = min; offset <= max; offset += KSV_SYNC_OUT_REGISTER_BLOCK_ENTRY::kBytes) {
        if (!Fits(offset, KSV_SYNC_OUT_REGISTER_BLOCK_ENTRY::kBytes, available)) {
            m_outputs.clear();
            return ksvhal::kBadRegisterMap;
        }
        KSV_SYNC_OUT_REGISTER_BLOCK_ENTRY block;
        block.Unpack(area + offset);
        if (OSStatus status = AddSyncOutMod(&block, m_baseAddress + offset); status != noErr) return status;
    }
    return noErr;
}

// An element's position in the list is its identity: the group's selection is an index into
// m_sources, so sources must be added in device order. If push_back throws, the temporary
// unique_ptr frees the new element.
OSStatus CSyncSpace::AddSyncSrc(const KSV_SYNC_SRC_REGISTER_BLOCK_ENTRY* block, const KSV_STRING32& name,
                                UInt64 address) {
    try {
        m_sources.push_back(std::make_unique<CSyncSrc>(*block, name, address));
    } catch (const std::bad_alloc&) {
        Terminate();
        return memFullErr;
    }
    return noErr;
}

// The returned pointer survives growth of the list, because the vector holds pointers to
// separately allocated groups. It ends with the next group parse or Terminate.
CSyncGrpSrc* CSyncSpace::AddSyncGrpSrc(const KSV_SYNC_GRPSRC_REGISTER_BLOCK_ENTRY_HDR* header, UInt64 address) {
    try {
        m_groups.push_back(std::make_unique<CSyncGrpSrc>(*header, address));
    } catch (const std::bad_alloc&) {
        Terminate();
        return nullptr;
    }
    return m_groups.back().get();
}

OSStatus CSyncSpace::AddSyncOutMod(const KSV_SYNC_OUT_REGISTER_BLOCK_ENTRY* block, UInt64 address) {
    try {
        m_outputs.push_back(std::make_unique<CSyncOutMod>(*block, address));
    } catch (const std::bad_alloc&) {
        Terminate();
        return memFullErr;
    }
    return noErr;
}

void CSyncSpace::DebugDump() const {
    for (const auto& source : m_sources) source->DebugDump();
    for (const auto& group : m_groups) group->DebugDump();
    for (const auto& output : m_outputs) output->DebugDump();
}

// --- The chain of a sync output

OSStatus CSyncSpace::FollowChain(UInt32 syncOutID, Chain& chain) const {
    // Each index is checked before it is used, and the group's selection comes from its cached
    // value, without device traffic. For example, output 1 naming group 0, whose selection is 2,
    // gives m_outputs[1], m_groups[0] and m_sources[2]. The pointers are borrowed from the lists.
    // After a failure the links not reached are null, so callers return before touching the chain.
    chain = {};
    if (syncOutID >= m_outputs.size()) return memFullErr;
    chain.output = m_outputs[syncOutID].get();
    UInt32 group = 0;
    chain.output->GetGrpSrcID(&group);
    if (group >= m_groups.size()) return memFullErr;
    chain.group = m_groups[group].get();
    UInt32 selected = 0;
    chain.group->GetCurrentSelIX(&selected);
    chain.source = SourceAt(selected);
    return chain.source == nullptr ? OSStatus{memFullErr} : OSStatus{noErr};
}

OSStatus CSyncSpace::GetSynchSrcSFC(UInt32 syncOutID, UInt32* rate) const {
    Chain chain;
    if (OSStatus status = FollowChain(syncOutID, chain); status != noErr) return status;
    chain.source->GetSynchSrcSFC(rate);
    return noErr;
}

OSStatus CSyncSpace::GetSYTSynchOutputDelay(UInt32 syncOutID, UInt32* delay) const {
    Chain chain;
    if (OSStatus status = FollowChain(syncOutID, chain); status != noErr) return status;
    if (ModeOf(*chain.source) != CSyncSrc::SYNC_SRC_MODE_SYT_SYNC) return kTarnBadState;
    chain.source->GetSynchSrcOutputDelay(delay);
    return noErr;
}

OSStatus CSyncSpace::GetSYTSynchChannelID(UInt32 syncOutID, UInt32* ispID) const {
    Chain chain;
    if (OSStatus status = FollowChain(syncOutID, chain); status != noErr) return status;
    *ispID = ksvhal::kNoISP;
    if (ModeOf(*chain.source) == CSyncSrc::SYNC_SRC_MODE_SYT_SYNC) chain.source->GetSynchSrcISPID(ispID);
    return noErr;
}

// Unlike GetSYTSynchChannelID, this hands out the selected source's ISP id whatever its mode is.
OSStatus CSyncSpace::GetSynSrcSytIspID(UInt32 syncOutID, UInt32* ispID) const {
    Chain chain;
    if (OSStatus status = FollowChain(syncOutID, chain); status != noErr) return status;
    chain.source->GetSynchSrcISPID(ispID);
    return noErr;
}

// The result is cleared before the chain is followed, so the caller has a defined value even when
// an index finds no element.
OSStatus CSyncSpace::GetSYTSynchOutError(UInt32 syncOutID, bool* error, CGenericTransporter* t) const {
    *error = false;
    Chain chain;
    if (OSStatus status = FollowChain(syncOutID, chain); status != noErr) return status;
    if (ModeOf(*chain.source) != CSyncSrc::SYNC_SRC_MODE_SYT_SYNC) return noErr;
    return chain.output->GetSyncOutError(error, t);
}

// Needs just the output itself, so it also works while the output's group or source cannot be
// found.
OSStatus CSyncSpace::GetSyncOutSamplePeriod(UInt32 syncOutID, UInt32* count, CGenericTransporter* t) const {
    if (syncOutID >= m_outputs.size()) return memFullErr;
    return m_outputs[syncOutID]->GetSamplePeriodCount(count, t);
}

OSStatus CSyncSpace::ReadSelectedSourceMode(UInt32 syncOutID, UInt32* mode, CGenericTransporter* t) const {
    Chain chain;
    if (OSStatus status = FollowChain(syncOutID, chain); status != noErr) return status;
    UInt32 selected = 0;
    // The selection is read again here because the one FollowChain used is the cached value. The
    // cached chain must still be complete, or the method has returned before this read.
    if (OSStatus status = chain.group->ReadCurrentSelIX(&selected, t); status != noErr) return status;
    const CSyncSrc* source = SourceAt(selected);
    if (source == nullptr) return memFullErr;
    *mode = ModeOf(*source);
    return noErr;
}

// The caller's index is the loop counter itself, so on a match it already holds the position that
// SetCurrentSelIX takes.
CSyncSrc* CSyncSpace::FindSyncSrc(UInt32 mode, UInt32& syncSrcIX) const {
    for (syncSrcIX = 0; syncSrcIX < m_sources.size(); ++syncSrcIX)
        if (ModeOf(*m_sources[syncSrcIX]) == mode) return m_sources[syncSrcIX].get();
    return nullptr;
}

// --- Changes

OSStatus CSyncSpace::SetSFC(UInt32 syncOutID, UInt32 rate, CGenericTransporter* t) {
    Chain chain;
    if (OSStatus status = FollowChain(syncOutID, chain); status != noErr) return status;
    const UInt32 mode = ModeOf(*chain.source);
    UInt32 chosen = 0;
    bool found = false;
    // The search starts at the front of the list and gives the current source no preference. If
    // sources 1 and 3 share the mode and both support the rate, 1 is chosen even while 3 is
    // selected; if 3 alone supports it, 3 is chosen.
    for (UInt32 i = 0; i < m_sources.size() && !found; ++i) {
        if (ModeOf(*m_sources[i]) != mode) continue;
        if (ksvhal::RateBit(rate) == ksvhal::kOtherRateBit) return paramErr;
        if (Supports(*m_sources[i], rate)) {
            chosen = i;
            found = true;
        }
    }
    if (!found) return paramErr;
    // The selection goes before the rate. When the rate write then fails, its status is returned
    // and the group stays on the chosen source.
    if (OSStatus status = chain.group->SetCurrentSelIX(chosen, t); status != noErr) return status;
    // Asks the group for its selection again, so the rate goes to the source the group now
    // reports.
    UInt32 selected = 0;
    chain.group->GetCurrentSelIX(&selected);
    CSyncSrc* source = SourceAt(selected);
    return source == nullptr ? OSStatus{memFullErr} : source->SetSynchSrcSFC(rate, t);
}

// Carries the running rate over to a local source. The source gets its rate before the group
// selects it, so the output does not move to a source still set to another rate, and a failed rate
// write leaves the selection alone.
OSStatus CSyncSpace::SetLocalSync(UInt32 syncOutID, CGenericTransporter* t) {
    Chain chain;
    if (OSStatus status = FollowChain(syncOutID, chain); status != noErr) return status;
    const UInt32 rate = RateOf(*chain.source);
    for (UInt32 i = 0; i < m_sources.size(); ++i) {
        CSyncSrc& source = *m_sources[i];
        if (ModeOf(source) != CSyncSrc::SYNC_SRC_MODE_LOCAL) continue;
        if (ksvhal::RateBit(rate) == ksvhal::kOtherRateBit) return paramErr;
        if (!Supports(source, rate)) continue;
        if (OSStatus status = source.SetSynchSrcSFC(rate, t); status != noErr) return status;
        return chain.group->SetCurrentSelIX(i, t);
    }
    return paramErr;
}

// A source that refuses the ISP id is passed over and the next SYT source is tried. The refusal is
// returned only if no later source accepts; with several refusals the last one counts. Once an id
// is accepted the search is over, and a failing rate write returns at once, before the group's
// selection is touched.
OSStatus CSyncSpace::SetSYTSync(UInt32 syncOutID, UInt32 ispID, CGenericTransporter* t) {
    Chain chain;
    if (OSStatus status = FollowChain(syncOutID, chain); status != noErr) return status;
    const UInt32 rate = RateOf(*chain.source);
    OSStatus remembered = noErr;
    for (UInt32 i = 0; i < m_sources.size(); ++i) {
        CSyncSrc& source = *m_sources[i];
        if (ModeOf(source) != CSyncSrc::SYNC_SRC_MODE_SYT_SYNC) continue;
        if (OSStatus status = source.SetSynchSrcISPID(ispID, t); status != noErr) {
            remembered = status;
            continue;
        }
        if (OSStatus status = source.SetSynchSrcSFC(rate, t); status != noErr) return status;
        return chain.group->SetCurrentSelIX(i, t);
    }
    return remembered;
}

OSStatus CSyncSpace::SetSynchSrcSFC(UInt32 syncOutID, UInt32 rate, CGenericTransporter* t) {
    Chain chain;
    if (OSStatus status = FollowChain(syncOutID, chain); status != noErr) return status;
    // A group already on a local source keeps it, even if it is not the first one in the list.
    // Otherwise the switch comes before the rate, the reverse of SetLocalSync.
    if (ModeOf(*chain.source) != CSyncSrc::SYNC_SRC_MODE_LOCAL) {
        UInt32 local = 0;
        if (FindSyncSrc(CSyncSrc::SYNC_SRC_MODE_LOCAL, local) == nullptr) return paramErr;
        if (OSStatus status = chain.group->SetCurrentSelIX(local, t); status != noErr) return status;
    }
    // chain.source still points to the source followed before a possible switch, so the selection
    // has to be looked up again.
    UInt32 selected = 0;
    chain.group->GetCurrentSelIX(&selected);
    CSyncSrc* source = SourceAt(selected);
    return source == nullptr ? OSStatus{memFullErr} : source->SetSynchSrcSFC(rate, t);
}

// --- Init entries

OSStatus CSyncSpace::CreateInitEntryTable(CGenericTransporter* t, UInt32& bytesWritten, UInt32 syncOutID) {
    // Counts the entries completed so far, also when a later one fails. An init entry address of 0
    // means that none has been set.
    bytesWritten = 0;
    if (m_initEntryAbsoluteAddress == 0) return paramErr;
    Chain chain;
    if (OSStatus status = FollowChain(syncOutID, chain); status != noErr) return status;
    // One entry place per kind: whichever element of a kind rewrites its entry later replaces it.
    UInt64 address = m_initEntryAbsoluteAddress;
    UInt32 written = 0;
    // All outputs get the place, but just the one in the chain writes there now. The next kind's
    // place is known only after this write has reported its length, so the order output, group,
    // source is part of the layout, and a failure leaves the later kinds with their former
    // addresses.
    for (const auto& output : m_outputs) output->SetInitEntryAbsoluteAddress(address);
    if (OSStatus status = chain.output->CreateInitEntryTable(t, written); status != noErr) return status;
    bytesWritten += written;
    address += written;
    for (const auto& group : m_groups) group->SetInitEntryAbsoluteAddress(address);
    if (OSStatus status = chain.group->CreateInitEntryTable(t, written); status != noErr) return status;
    bytesWritten += written;
    address += written;
    for (const auto& source : m_sources) source->SetInitEntryAbsoluteAddress(address);
    if (OSStatus status = chain.source->CreateInitEntryTable(t, written); status != noErr) return status;
    bytesWritten += written;
    return noErr;
}
