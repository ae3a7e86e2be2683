/*
 * Holds one clock-master request and tells from the tick count when its time-out has passed.
 */
#include "TarnClkMasMgr.h"

#include "CarbonEvents.h"
#include "TarnAudioNode.h"

CTarnClkMasMgr::CTarnClkMasMgr() : m_stamp(TickCount()) {}

void CTarnClkMasMgr::SetParams(std::int32_t timeoutMs, CTarnAudioNode* node, bool master, std::uint32_t rate) {
    m_timeout = timeoutMs;
    // A null node keeps the GUID of the earlier call.
    if (node != nullptr) {
        m_guid = node->GetGuid();
        m_guidStr = node->GetGuidStr();
    }
    m_master = master;
    m_stamp = TickCount();
    if (rate != 0) m_rate = rate;
}

bool CTarnClkMasMgr::UpdateTime(std::uint32_t) const {
    // A tick is a sixtieth of a second: 90 ticks give 90 * 100 / 6 = 1500 ms.
    const std::uint32_t elapsedMs = (TickCount() - m_stamp) * 100u / 6u;
    return elapsedMs > static_cast<std::uint32_t>(m_timeout);
}
