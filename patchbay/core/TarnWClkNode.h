// The word-clock side of an audio node: its plugs and whether it is the word-clock master.
#pragma once

#include <cstdint>

#include "TarnOwnedArray.h"
#include "TarnValueTypes.h"
#include "TarnWClkPlug.h"

class CTarnAudioNode;

class CTarnWClkNode {
public:
    explicit CTarnWClkNode(CTarnAudioNode* owner = nullptr) : m_owner(owner) {}
    virtual ~CTarnWClkNode() = default;

    void SetWClkOut(CTarnWClkPlug* plugs) { m_out.Adopt(plugs); }
    void SetWClkIn(CTarnWClkPlug* plugs) { m_in.Adopt(plugs); }
    // Null for an index past the count or without an array.
    CTarnWClkPlug* GetWClkOut(std::uint32_t i) const { return m_out.At(i, m_outCount); }
    CTarnWClkPlug* GetWClkIn(std::uint32_t i) const { return m_in.At(i, m_inCount); }
    void ReleasePlug(bool input) { (input ? m_in : m_out).Release(); }
    // Lets go of a side's array that another node has taken over.
    void DetachPlugs(bool input) { (input ? m_in : m_out).Detach(); }

    void SetOwner(CTarnAudioNode* owner) { m_owner = owner; }
    CTarnAudioNode* GetOwner() const { return m_owner; }
    void SetInPlugNum(std::uint32_t n) { m_inCount = n; }
    std::uint32_t GetInPlugNum() const { return m_inCount; }
    void SetOutPlugNum(std::uint32_t n) { m_outCount = n; }
    std::uint32_t GetOutPlugNum() const { return m_outCount; }
    void SetWClockNo(std::uint32_t n) { m_clockNo = n; }
    std::uint32_t GetWClockNo() const { return m_clockNo; }
    void SetMaster(bool master) { m_master = master ? 1 : 0; }
    std::uint32_t IsMasterNode() const { return m_master; }
    // 1 the device said it is master (which makes it master here), -1 it said not or could not say, 0 unread.
    void SetMaster2(std::int32_t state) {
        SetReportedMaster(state);
        if (state == 1) m_master = 1;
    }
    // The same report kept without touching the role: a document's roles are its own until the network's are
    // taken (CTarnAppMgr::TakeReportedClockRoles).
    void SetReportedMaster(std::int32_t state) { m_reported = state; }
    std::int32_t IsMasterNode2() const { return m_reported; }
    void SetPosition(CPoint p) { m_position = p; }
    CPoint GetPosition() const { return m_position; }

private:
    TarnOwnedArray<CTarnWClkPlug> m_out;
    TarnOwnedArray<CTarnWClkPlug> m_in;
    CTarnAudioNode* m_owner;
    std::uint32_t m_inCount = 0;
    std::uint32_t m_outCount = 0;
    std::uint32_t m_clockNo = 0;
    std::uint32_t m_master = 0;
    std::int32_t m_reported = 0;
    CPoint m_position;
};
