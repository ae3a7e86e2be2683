// Keeps the connections of one side of a node across an operation that rebuilds its plugs, and re-makes them
// when it goes out of scope (unless the status word it watches reports a failure).
#pragma once

#include <cstdint>

#include "TarnConnectInfo.h"

class CTarnAppMgr;

class CTarnConnectionSaverEx {
public:
    static constexpr std::uint32_t kMaxRecords = 1024;

    CTarnConnectionSaverEx(CTarnAppMgr* manager, unsigned long& status, std::uint64_t guid, bool inputSide, bool);
    virtual ~CTarnConnectionSaverEx();
    CTarnConnectionSaverEx(const CTarnConnectionSaverEx&) = delete;
    CTarnConnectionSaverEx& operator=(const CTarnConnectionSaverEx&) = delete;

    // Re-makes the saved connections once, while the status word is 0.
    virtual void Reconnect();
    // Orders the records by peer GUID, high word first.
    virtual void SortConnectionPair();

    std::uint32_t GetCount() const { return m_count; }
    bool IsDone() const { return m_done; }

private:
    struct Pair {
        tag_TarnConnectInfo record;
        std::uint32_t ownIndex = 0;
        std::uint32_t kind = 0;
    };

    unsigned long& m_status;
    CTarnAppMgr* m_manager;
    std::uint64_t m_guid;
    bool m_inputSide;
    [[maybe_unused]] bool m_second;
    std::uint32_t m_count = 0;
    bool m_done = false;
    Pair m_pairs[kMaxRecords];
};
