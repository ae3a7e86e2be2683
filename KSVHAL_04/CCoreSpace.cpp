/*
 * Decodes the core block into the five objects the core space owns and lays out the init entry
 * table across two of them. SetBaseAddress has to precede ParseDataBlock, which passes each area
 * its own absolute address. The plug layout table is decoded first because its counts and offsets
 * decide how much of the ISP, VTR and sync areas is read, and the layouts are bound to ports and
 * connection points last.
 */
#include "CCoreSpace.h"

#include "ByteOrder.h"
#include "CMyTrace.h"
#include "KSVStatus.h"
#include "MacErrors.h"
#include "TarnStatus.h"

namespace {

// The bytes of the block from `offset` on (none past its end).
UInt32 BytesFrom(UInt32 offset, UInt32 size) { return offset <= size ? size - offset : 0; }

}  // namespace

// Members are built in the order the class declares them, so the ISP space comes after the other
// four but before m_baseAddress and the members that follow it. The pointer it receives refers to
// an object still under construction.
CCoreSpace::CCoreSpace()
    : m_pVTRSpace(std::make_unique<CVTRSpace>()),
      m_pSyncSpace(std::make_unique<CSyncSpace>()),
      m_pCommSpace(std::make_unique<CCommSpace>()),
      m_pPlugLayoutTable(std::make_unique<CPlugLayoutTable>()),
      m_pISPSpace(std::make_unique<CISPSpace>(this)) {}

CCoreSpace::~CCoreSpace() { Terminate(); }

// The ISP space, which was given a pointer to this object, goes first. Calling this again does
// nothing, so the destructor may follow an explicit call, but the methods that dereference the
// areas must not be used afterwards.
void CCoreSpace::Terminate() {
    m_pISPSpace.reset();
    m_pVTRSpace.reset();
    m_pSyncSpace.reset();
    m_pCommSpace.reset();
    m_pPlugLayoutTable.reset();
}

OSStatus CCoreSpace::ParseDataBlock(const UInt8* block, UInt32 size) {
    KSV_TRACE("ParseDataBlock size %u", size);
    // The pointers are null once Terminate has run.
    if (!m_pCommSpace || !m_pISPSpace || !m_pVTRSpace || !m_pSyncSpace || !m_pPlugLayoutTable) return memFullErr;
    if (size < CORE_SPACE_PLUG_LAYOUT_TABLE_OFFSET) return ksvhal::kBadRegisterMap;
    m_ispSpaceOffset = QuadletFromBusBytes(block + CORE_SPACE_ISP_SPACE_OFFSET);
    m_vtrSpaceOffset = QuadletFromBusBytes(block + CORE_SPACE_VTR_SPACE_OFFSET);
    m_syncSpaceOffset = QuadletFromBusBytes(block + CORE_SPACE_SYNC_SPACE_OFFSET);
    m_commSpaceOffset = QuadletFromBusBytes(block + CORE_SPACE_COMM_SPACE_OFFSET);
    m_pISPSpace->SetBaseAddress(m_baseAddress + m_ispSpaceOffset);
    m_pVTRSpace->SetBaseAddress(m_baseAddress + m_vtrSpaceOffset);
    m_pSyncSpace->SetBaseAddress(m_baseAddress + m_syncSpaceOffset);
    m_pCommSpace->SetBaseAddress(m_baseAddress + m_commSpaceOffset);
    m_pPlugLayoutTable->SetBaseAddress(m_baseAddress + CORE_SPACE_PLUG_LAYOUT_TABLE_OFFSET);

    if (OSStatus status = m_pPlugLayoutTable->ParseDataBlock(block + CORE_SPACE_PLUG_LAYOUT_TABLE_OFFSET,
                                                             size - CORE_SPACE_PLUG_LAYOUT_TABLE_OFFSET, block);
        status != noErr) {
        return status;
    }

    // The areas carry no count of their own; each must hold, inside the block, as many blocks as the layouts use.
    const UInt32 ispBytes = BytesFrom(m_ispSpaceOffset, size);
    // BytesFrom gives 0 for an offset past the end, which makes size - ispBytes the end of the
    // block and never a pointer beyond it. With size 400, offset 100 gives 300 bytes at block +
    // 100, and offset 500 gives 0 bytes at block + 400.
    if (OSStatus status =
            m_pISPSpace->ParseDataBlock(block + (size - ispBytes), m_pPlugLayoutTable->GetMaxNumISPs(), ispBytes);
        status != noErr) {
        return status;
    }
    const UInt32 vtrBytes = BytesFrom(m_vtrSpaceOffset, size);
    if (OSStatus status = m_pVTRSpace->ParseDataBlock(block + (size - vtrBytes), m_pPlugLayoutTable->GetMaxNumVTRs(),
                                                      vtrBytes, block, size);
        status != noErr) {
        return status;
    }

    // The sync blocks the layouts list. A list the space cannot take (smallest offset above the largest, no
    // memory) leaves that kind empty and the parse goes on; a block outside what was read is a device that
    // lies about its map, and ends it.
    const UInt32 syncBytes = BytesFrom(m_syncSpaceOffset, size);
    const UInt8* sync = block + (size - syncBytes);
    UInt32 min = 0;
    UInt32 max = 0;
    m_pPlugLayoutTable->GetMinMaxSyncSourceOffsets(&min, &max);
    OSStatus syncStatus = m_pSyncSpace->ParseDataBlock_SyncSources(sync, syncBytes, min, max, block, size);
    if (syncStatus == ksvhal::kBadRegisterMap) return syncStatus;
    m_pPlugLayoutTable->GetMinMaxSyncGroupOffsets(&min, &max);
    syncStatus = m_pSyncSpace->ParseDataBlock_SyncGroups(sync, syncBytes, min, max);
    if (syncStatus == ksvhal::kBadRegisterMap) return syncStatus;
    m_pPlugLayoutTable->GetMinMaxSyncOutOffsets(&min, &max);
    syncStatus = m_pSyncSpace->ParseDataBlock_SyncOutputs(sync, syncBytes, min, max);
    if (syncStatus == ksvhal::kBadRegisterMap) return syncStatus;

    // The comm parser takes no size, so the 24 bytes are checked here.
    if (BytesFrom(m_commSpaceOffset, size) < CCommSpace::COMM_SPACE_SIZE) return ksvhal::kBadRegisterMap;
    m_pCommSpace->ParseDataBlock(block + m_commSpaceOffset);

    // The bindings need the ISP and VTR blocks decoded above, so they cannot move up.
    if (OSStatus status = m_pPlugLayoutTable->InitialiseISPPlugMaps(m_pISPSpace.get()); status != noErr) {
        return status;
    }
    return m_pPlugLayoutTable->InitialiseVTRPlugMaps(m_pVTRSpace.get());
}

// The two parts lie back to back: if the plug layout table writes 40 bytes, the sync entries start
// at the init entry address + 40. When the sync part fails, bytesWritten still holds the plug
// layout table's share.
OSStatus CCoreSpace::CreateInitEntryTable(CGenericTransporter* t, UInt32& bytesWritten) {
    KSV_TRACE("CreateInitEntryTable");
    bytesWritten = 0;
    if (m_initEntryAbsoluteAddress == 0) return paramErr;
    m_pPlugLayoutTable->SetInitEntryAbsoluteAddress(m_initEntryAbsoluteAddress);
    UInt32 written = 0;
    if (OSStatus status = m_pPlugLayoutTable->CreateInitEntryTable(t, written); status != noErr) return status;
    bytesWritten += written;
    UInt32 syncOut = 0;
    if (OSStatus status = m_pPlugLayoutTable->GetSyncOutID(&syncOut); status != noErr) return status;
    m_pSyncSpace->SetInitEntryAbsoluteAddress(m_initEntryAbsoluteAddress + bytesWritten);
    written = 0;
    if (OSStatus status = m_pSyncSpace->CreateInitEntryTable(t, written, syncOut); status != noErr) return status;
    bytesWritten += written;
    return noErr;
}

void CCoreSpace::DebugDump(bool isp, bool vtr, bool sync, bool plugLayouts) const {
    if (isp) m_pISPSpace->DebugDump();
    if (vtr) m_pVTRSpace->DebugDump();
    if (sync) m_pSyncSpace->DebugDump();
    if (plugLayouts) m_pPlugLayoutTable->DebugDump();
}

OSStatus CCoreSpace::GetCommSpace_RxTargetPhase(UInt32* phase) const {
    return m_pCommSpace->GetRxTargetPhase(phase);
}

OSStatus CCoreSpace::GetCommSpace_MaxRxSYTOffset(UInt32* offset) const {
    return m_pCommSpace->GetMaxRxSYTOffset(offset);
}

OSStatus CCoreSpace::SetCurrentPlugLayout(UInt32 layout) { return m_pPlugLayoutTable->SetCurrentPlugLayout(layout); }

// The table gives the current layout as a pointer, so its index is found by comparing addresses.
UInt32 CCoreSpace::GetCurrentPlugLayout() const {
    const CPlugLayout* current = m_pPlugLayoutTable->GetCurrentPlugLayout();
    for (UInt32 i = 0; i < m_pPlugLayoutTable->GetNumPlugLayouts(); ++i)
        if (m_pPlugLayoutTable->GetPlugLayout(i) == current) return i;
    return CPlugLayoutTable::kNoPlugLayout;
}

// The rate picks the layout, so the answer may come from one that is not current. The result is
// zeroed first and stays 0 when no layout supports the rate.
OSStatus CCoreSpace::GetMaxSequences(bool input, UInt32 id, UInt32 type, UInt32 rate, UInt32* max) {
    *max = 0;
    UInt32 index = 0;
    if (OSStatus status = m_pPlugLayoutTable->FirstPlugLayoutSupportingSFC(index, rate); status != noErr) {
        return status;
    }
    CPlugLayout* layout = m_pPlugLayoutTable->GetPlugLayout(index);
    // The table named an index but has no layout there, which is reported as a state error, not as
    // a bad argument.
    if (layout == nullptr) return kTarnBadState;
    return layout->GetMaxSequences(input, id, type, max);
}

OSStatus CCoreSpace::GetSequenceInfo_Status(bool input, UInt32 id, UInt32 type, UInt32 seq, UInt32 sub,
                                            UInt32* status, CGenericTransporter* t) {
    bool syncError = false;
    // Read before the table is asked, so a failed read returns without touching the caller's
    // status.
    if (OSStatus s = GetSYT_SyncOutError(&syncError, t); s != noErr) return s;
    if (OSStatus s = m_pPlugLayoutTable->GetSequenceInfo_Status(input, id, type, seq, sub, status, t); s != noErr) {
        return s;
    }
    // Only bit 1 is added and the table's own bits are kept: 1 becomes 3, 0 becomes 2.
    if (syncError) *status |= 2;
    return noErr;
}
