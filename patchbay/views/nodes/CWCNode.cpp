#include "CWCNode.h"

#include "CNodeAdapter.h"

CNodeAdapter* CWCNode::Adapter() const { return dynamic_cast<CNodeAdapter*>(mNode); }
CTarnWClkNode* CWCNode::WClkNode() const { return Adapter() != nullptr ? Adapter()->m_pWClkNode : nullptr; }
void CWCNode::SetNode(const strNodeInfo& record, std::vector<CConnection*>* cables) { CNodeView::SetNode(record, cables); }
void CWCNode::RefreshMaster() {}
void CWCNode::CreateNodePlug(std::vector<CConnection*>*) {}
void CWCNode::ListenToMessage(MessageT message, void* param) { CNodeView::ListenToMessage(message, param); }
bool CWCNode::ObeyCommand(CommandT command, void* param) { return CNodeView::ObeyCommand(command, param); }
void CWCNode::FindCommandStatus(CommandT command, bool& enabled, bool& usesMark, UInt16& mark, Str255 name) {
    CNodeView::FindCommandStatus(command, enabled, usesMark, mark, name);
}
ResIDT CWCNode::GetNodeTagID(const strNodeInfo&, bool) { return 0; }
bool CWCNode::IsWclkConnected(CTarnWClkNode*, short, bool, std::vector<CConnection*>*) { return false; }
bool CWCNode::IsDisableNode() { return CNodeView::IsDisableNode(); }
bool CWCNode::IsErrorNode() { return CNodeView::IsErrorNode(); }
std::uint64_t CWCNode::GetGuid() { return CNodeView::GetGuid(); }
std::uint32_t CWCNode::GetStatus() { return CNodeView::GetStatus(); }
std::uint32_t CWCNode::GetElementType() { return CNodeView::GetElementType(); }
bool CWCNode::IsGrayoutNode() { return CNodeView::IsGrayoutNode(); }
COLORREF CWCNode::GetBackColor() { return CNodeView::GetBackColor(); }
std::uint32_t CWCNode::GetNodeIcon() { return CNodeView::GetNodeIcon(); }
const char* CWCNode::GetModuleName() { return CNodeView::GetModuleName(); }
const char* CWCNode::GetNickname() { return CNodeView::GetNickname(); }
