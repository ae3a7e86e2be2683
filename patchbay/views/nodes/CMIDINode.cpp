#include "CMIDINode.h"

void CMIDINode::FinishCreateSelf() { CNodeView::FinishCreateSelf(); }
void CMIDINode::SetNode(const strNodeInfo& record, std::vector<CConnection*>* cables) { CNodeView::SetNode(record, cables); }
bool CMIDINode::IsConnected(CTarnBaseNode*, short, bool, std::vector<CConnection*>*) { return false; }
bool CMIDINode::IsGroupConnected(CTarnBaseNode* node, bool isInput, short& first, short& last, short from,
                                 std::vector<CConnection*>* cables) {
    return CNodeView::IsGroupConnected(node, isInput, first, last, from, cables);
}
void CMIDINode::ListenToMessage(MessageT message, void* param) { CNodeView::ListenToMessage(message, param); }
bool CMIDINode::ObeyCommand(CommandT command, void* param) { return CNodeView::ObeyCommand(command, param); }
