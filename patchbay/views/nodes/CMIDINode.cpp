#include "CMIDINode.h"

#include "NodeViewIds.h"

using namespace nodeview;

void CMIDINode::FinishCreateSelf() {
    CNodeView::FinishCreateSelf();
    // A MIDI side has no word clock and no sample rate.
    for (PaneIDT id : {kMasterButton, kClockCaption, kRateCaption}) {
        if (LPane* pane = FindPaneByID(id)) pane->Hide();
    }
}

void CMIDINode::SetNode(const strNodeInfo& record, std::vector<CConnection*>* cables) {
    CNodeView::SetNode(record, cables);
    CreateNodePlug(cables);
}

void CMIDINode::ListenToMessage(MessageT message, void* param) {
    if (ObeyAreaClick(message)) return;
    switch (message) {
        case msg_MasterButton:
            break;
        default:
            CNodeView::ListenToMessage(message, param);
            break;
    }
}

bool CMIDINode::ObeyCommand(CommandT command, void* param) {
    if (command == cmd_NodeAttributes) {
        if (!IsDisableNode()) BroadcastMessage(msg_MIDIAttributes, mNode);
        return true;
    }
    return CNodeView::ObeyCommand(command, param);
}
