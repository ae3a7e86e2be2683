// One pending word-clock-master request of a document, a link of the manager's request list.
#pragma once

#include <cstdint>

#include "TarnValueTypes.h"

class CTarnAudioNode;

class CTarnClkMasMgr {
public:
    CTarnClkMasMgr();

    void SetParams(std::int32_t timeoutMs, CTarnAudioNode* node, bool master, std::uint32_t rate);
    // True once more than the time-out has passed since the last SetParams (ticks to ms, unsigned 32-bit).
    bool UpdateTime(std::uint32_t ignored = 0) const;

    std::uint64_t GetGuid() const { return m_guid; }
    CTarnClkMasMgr* GetNextObj() const { return m_next; }
    void SetNextObj(CTarnClkMasMgr* next) { m_next = next; }
    bool IsMaster() const { return m_master; }
    std::uint32_t GetFs() const { return m_rate; }
    const char* GetGuidStr() const { return m_guidStr; }

private:
    std::int32_t m_timeout = 0;
    std::uint64_t m_guid = kTarnUnsetID;
    CTarnClkMasMgr* m_next = nullptr;
    bool m_master = false;
    std::uint32_t m_rate = 0;
    const char* m_guidStr = nullptr;
    std::uint32_t m_stamp;
};
