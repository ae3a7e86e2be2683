#include "CAudioNode.h"

void CAudioNode::FinishCreateSelf() { CNodeView::FinishCreateSelf(); }
void CAudioNode::SetNode(const strNodeInfo& record, std::vector<CConnection*>* cables) { CNodeView::SetNode(record, cables); }
bool CAudioNode::IsConnected(CTarnBaseNode*, short, bool, std::vector<CConnection*>*) { return false; }
bool CAudioNode::IsGroupConnected(CTarnBaseNode* node, bool isInput, short& first, short& last, short from,
                                 std::vector<CConnection*>* cables) {
    return CNodeView::IsGroupConnected(node, isInput, first, last, from, cables);
}
void CAudioNode::ListenToMessage(MessageT message, void* param) { CNodeView::ListenToMessage(message, param); }
bool CAudioNode::ObeyCommand(CommandT command, void* param) { return CNodeView::ObeyCommand(command, param); }
void CAudioNode::RefreshMaster() {}
void CAudioNode::FindCommandStatus(CommandT command, bool& enabled, bool& usesMark, UInt16& mark, Str255 name) {
    CNodeView::FindCommandStatus(command, enabled, usesMark, mark, name);
}
