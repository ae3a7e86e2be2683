/*
 * Decodes the comm area once into register members; the getters then answer from that copy without
 * touching the bus, so ParseDataBlock has to run first.
 */
#include "CCommSpace.h"

#include "CMyTrace.h"

// Takes no size: the caller must guarantee 24 readable bytes, as CCoreSpace::ParseDataBlock does.
// The last quadlet covers bytes 20 to 23.
void CCommSpace::ParseDataBlock(const UInt8* area) {
    KSV_TRACE("ParseDataBlock");
    m_transmissionMode = QuadletFromBusBytes(area + 0);
    m_transmissionModesSupported = QuadletFromBusBytes(area + 4);
    m_maxTxSYTOffset = QuadletFromBusBytes(area + 8);
    m_maxRxSYTOffset = QuadletFromBusBytes(area + 12);
    m_rxTargetPhase = QuadletFromBusBytes(area + 16);
    m_rxPhaseTolerance = QuadletFromBusBytes(area + 20);
}

OSStatus CCommSpace::GetRxTargetPhase(UInt32* phase) const {
    *phase = m_rxTargetPhase.value;
    return 0;
}

OSStatus CCommSpace::GetMaxRxSYTOffset(UInt32* offset) const {
    *offset = m_maxRxSYTOffset.value;
    return 0;
}

void CCommSpace::DebugDump() const {
    KSV_TRACE("mode %u supported %u tx syt %u rx syt %u phase %u tolerance %u", m_transmissionMode.value,
              m_transmissionModesSupported.value, m_maxTxSYTOffset.value, m_maxRxSYTOffset.value,
              m_rxTargetPhase.value, m_rxPhaseTolerance.value);
}
