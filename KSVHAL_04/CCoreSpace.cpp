#include "CCoreSpace.h"

#include "ByteOrder.h"
#include "CMyTrace.h"
#include "KSVStatus.h"
#include "MacErrors.h"

CCoreSpace::CCoreSpace() : m_pCommSpace(std::make_unique<CCommSpace>()) {}

CCoreSpace::~CCoreSpace() { Terminate(); }

void CCoreSpace::Terminate() { m_pCommSpace.reset(); }

OSStatus CCoreSpace::ParseDataBlock(const UInt8* block, UInt32 size) {
    KSV_TRACE("ParseDataBlock size %u", size);
    if (m_pCommSpace == nullptr) return memFullErr;
    if (size < CORE_SPACE_PLUG_LAYOUT_TABLE_OFFSET) return ksvhal::kBadRegisterMap;
    m_ispSpaceOffset = QuadletFromBusBytes(block + CORE_SPACE_ISP_SPACE_OFFSET);
    m_vtrSpaceOffset = QuadletFromBusBytes(block + CORE_SPACE_VTR_SPACE_OFFSET);
    m_syncSpaceOffset = QuadletFromBusBytes(block + CORE_SPACE_SYNC_SPACE_OFFSET);
    m_commSpaceOffset = QuadletFromBusBytes(block + CORE_SPACE_COMM_SPACE_OFFSET);

    m_pCommSpace->SetBaseAddress(m_baseAddress + m_commSpaceOffset);
    if (m_commSpaceOffset > size || size - m_commSpaceOffset < CCommSpace::COMM_SPACE_SIZE) {
        return ksvhal::kBadRegisterMap;
    }
    m_pCommSpace->ParseDataBlock(block + m_commSpaceOffset);
    return 0;
}

OSStatus CCoreSpace::GetCommSpace_RxTargetPhase(UInt32* phase) const {
    return m_pCommSpace->GetRxTargetPhase(phase);
}

OSStatus CCoreSpace::GetCommSpace_MaxRxSYTOffset(UInt32* offset) const {
    return m_pCommSpace->GetMaxRxSYTOffset(offset);
}
