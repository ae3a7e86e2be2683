/*
 * Forwards a node's status, icon, texts and colour to the node list that owns it, and finds a
 * stream ID in a side's tables. Without an owner the getters answer zero, null or a default
 * colour, and the setters store nothing.
 */
#include "TarnBaseNode.h"

#include "TarnNodeList.h"

std::uint32_t CTarnBaseNode::GetStatus() const { return m_owner ? m_owner->GetStatus() : 0; }
std::uint32_t CTarnBaseNode::GetNodeIcon() const { return m_owner ? m_owner->GetNodeIcon() : 0; }
char* CTarnBaseNode::GetModuleName() const { return m_owner ? m_owner->GetModuleName() : nullptr; }
char* CTarnBaseNode::GetSubModuleName() const { return m_owner ? m_owner->GetSubModuleName() : nullptr; }
char* CTarnBaseNode::GetNickname() const { return m_owner ? m_owner->GetNickname() : nullptr; }
COLORREF CTarnBaseNode::GetBackColor() const { return m_owner ? m_owner->GetBackColor() : COLORREF{}; }

// Without an owner there is nowhere to keep the value; an adopted text is freed rather than lost.
void CTarnBaseNode::SetNickname(char* text) {
    if (m_owner) m_owner->SetNickname(text);
    else delete[] text;
}
void CTarnBaseNode::SetNodeIcon(std::uint32_t icon) {
    if (m_owner) m_owner->SetNodeIcon(icon);
}
void CTarnBaseNode::SetBackColor(COLORREF colour) {
    if (m_owner) m_owner->SetBackColor(colour);
}
void CTarnBaseNode::SetModuleName(char* text) {
    if (m_owner) m_owner->SetModuleName(text);
    else delete[] text;
}
void CTarnBaseNode::SetSubModuleName(char* text) {
    if (m_owner) m_owner->SetSubModuleName(text);
    else delete[] text;
}

std::uint32_t CTarnBaseNode::GetIsochIDbyPlugID(bool input, std::uint32_t plugID) const {
    const TarnStreamSide& side = Side(input);
    // With one stream the plug ID is not compared, so whatever plug is asked for gets that stream.
    if (side.streams == 1) return side.isochID.At(0, ~0u);
    for (std::uint32_t j = 0; j < side.streams; ++j) {
        const std::uint32_t id = side.isochID.At(j, ~0u);
        // The channel table is indexed by stream ID, not by j: with isochID[1] = 5 and channel[5]
        // = 3, plug 3 gives 5. An all-ones entry names no stream and is passed over.
        if (id != ~0u && side.channel.At(id, ~0u) == plugID) return id;
    }
    return ~0u;
}
