#include "CCoreSpace.h"

#include "ByteOrder.h"
#include "CMyTrace.h"
#include "KSVStatus.h"
#include "MacErrors.h"

namespace {

// The bytes of the block from `offset` on (none past its end).
UInt32 BytesFrom(UInt32 offset, UInt32 size) { return offset <= size ? size - offset : 0; }

// The largest numbers of ports and connection points any plug layout uses. The plug layout table is not read
// yet, so no layout uses any.
constexpr UInt32 kMaxNumISPs = 0;
constexpr UInt32 kMaxNumVTRs = 0;

}  // namespace

CCoreSpace::CCoreSpace()
    : m_pISPSpace(std::make_unique<CISPSpace>(this)),
      m_pVTRSpace(std::make_unique<CVTRSpace>()),
      m_pCommSpace(std::make_unique<CCommSpace>()) {}

CCoreSpace::~CCoreSpace() { Terminate(); }

void CCoreSpace::Terminate() {
    m_pISPSpace.reset();
    m_pVTRSpace.reset();
    m_pCommSpace.reset();
}

OSStatus CCoreSpace::ParseDataBlock(const UInt8* block, UInt32 size) {
    KSV_TRACE("ParseDataBlock size %u", size);
    if (m_pCommSpace == nullptr || m_pISPSpace == nullptr || m_pVTRSpace == nullptr) return memFullErr;
    if (size < CORE_SPACE_PLUG_LAYOUT_TABLE_OFFSET) return ksvhal::kBadRegisterMap;
    m_ispSpaceOffset = QuadletFromBusBytes(block + CORE_SPACE_ISP_SPACE_OFFSET);
    m_vtrSpaceOffset = QuadletFromBusBytes(block + CORE_SPACE_VTR_SPACE_OFFSET);
    m_syncSpaceOffset = QuadletFromBusBytes(block + CORE_SPACE_SYNC_SPACE_OFFSET);
    m_commSpaceOffset = QuadletFromBusBytes(block + CORE_SPACE_COMM_SPACE_OFFSET);
    m_pISPSpace->SetBaseAddress(m_baseAddress + m_ispSpaceOffset);
    m_pVTRSpace->SetBaseAddress(m_baseAddress + m_vtrSpaceOffset);
    m_pCommSpace->SetBaseAddress(m_baseAddress + m_commSpaceOffset);

    // The areas carry no count of their own; each must hold, inside the block, as many blocks as the layouts use.
    const UInt32 ispBytes = BytesFrom(m_ispSpaceOffset, size);
    const UInt32 vtrBytes = BytesFrom(m_vtrSpaceOffset, size);
    if (OSStatus status = m_pISPSpace->ParseDataBlock(block + (size - ispBytes), kMaxNumISPs, ispBytes);
        status != noErr) {
        return status;
    }
    if (OSStatus status = m_pVTRSpace->ParseDataBlock(block + (size - vtrBytes), kMaxNumVTRs, vtrBytes, block, size);
        status != noErr) {
        return status;
    }

    if (BytesFrom(m_commSpaceOffset, size) < CCommSpace::COMM_SPACE_SIZE) return ksvhal::kBadRegisterMap;
    m_pCommSpace->ParseDataBlock(block + m_commSpaceOffset);
    return noErr;
}

OSStatus CCoreSpace::CreateInitEntryTable(CGenericTransporter*, UInt32& bytesWritten) {
    KSV_TRACE("CreateInitEntryTable");
    bytesWritten = 0;
    if (m_initEntryAbsoluteAddress == 0) return paramErr;
    return noErr;
}

OSStatus CCoreSpace::GetCommSpace_RxTargetPhase(UInt32* phase) const {
    return m_pCommSpace->GetRxTargetPhase(phase);
}

OSStatus CCoreSpace::GetCommSpace_MaxRxSYTOffset(UInt32* offset) const {
    return m_pCommSpace->GetMaxRxSYTOffset(offset);
}
