// The audio side of a device: rates, audio plugs and the embedded word-clock node.
#pragma once

#include "TarnBaseNode.h"
#include "TarnOwnedArray.h"
#include "TarnPlug.h"
#include "TarnWClkNode.h"

// The word-clock node is a member, so GetWClkNode never returns null and its pointer is good only
// while this node lives.
class CTarnAudioNode : public CTarnBaseNode {
public:
    CTarnAudioNode() : m_wclk(this) {}

    void SetMasterFs(std::uint32_t mask) { m_masterFs = mask; }
    std::uint32_t GetMasterFs() const { return m_masterFs; }
    void SetSlaveFs(std::uint32_t mask) { m_slaveFs = mask; }
    std::uint32_t GetSlaveFs() const { return m_slaveFs; }
    void SetCurrentFs(std::uint32_t rate) { m_currentFs = rate; }
    std::uint32_t GetCurrentFs() const { return m_currentFs; }
    // Adopting an array leaves the plug count alone. The getters pass the base node's count as the
    // bound, so whoever sets an array must set the matching count too.
    void SetAudioIn(CTarnAudioPlug* plugs) { m_in.Adopt(plugs); }
    void SetAudioOut(CTarnAudioPlug* plugs) { m_out.Adopt(plugs); }
    CTarnAudioPlug* GetAudioIn(std::uint32_t i) const { return m_in.At(i, GetInPlugNum()); }
    CTarnAudioPlug* GetAudioOut(std::uint32_t i) const { return m_out.At(i, GetOutPlugNum()); }
    std::uint32_t GetInPlugNum() const { return InPlugCount(); }
    void ReleasePlug(bool input) { (input ? m_in : m_out).Release(); }
    // Lets go of a side's array that another node has taken over.
    void DetachPlugs(bool input) { (input ? m_in : m_out).Detach(); }
    CTarnWClkNode* GetWClkNode() { return &m_wclk; }
    const CTarnWClkNode* GetWClkNode() const { return &m_wclk; }

private:
    // The masks hold one bit per rate, tested against GetFsBit(rate), while m_currentFs holds the
    // rate itself. TakeReportedClockRoles fills both masks from the current rate when both are
    // zero.
    std::uint32_t m_masterFs = 0;
    std::uint32_t m_slaveFs = 0;
    std::uint32_t m_currentFs = 0;
    TarnOwnedArray<CTarnAudioPlug> m_in;
    TarnOwnedArray<CTarnAudioPlug> m_out;
    CTarnWClkNode m_wclk;
};
