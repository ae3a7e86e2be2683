/*
 * Adds word-clock and sample-rate captions, audio plugs and the master command to the shared node
 * box. SetNode lets the base class store the node, then fills the captions and builds the plugs;
 * RefreshMaster later repeats the clock part alone.
 */
#include "CAudioNode.h"

#include "NodeCaptions.h"
#include "NodeViewIds.h"
#include "TarnAudioNode.h"

using namespace nodeview;

void CAudioNode::FinishCreateSelf() {
    CNodeView::FinishCreateSelf();
    if (LPane* master = FindPaneByID(kMasterButton)) master->Hide();
}

void CAudioNode::SetNode(const strNodeInfo& record, std::vector<CConnection*>* cables) {
    CNodeView::SetNode(record, cables);
    auto* audio = dynamic_cast<CTarnAudioNode*>(mNode);
    ShowClockState(*this, audio != nullptr ? audio->GetWClkNode() : nullptr, IsDisableNode(), true);
    ShowRate(*this, audio != nullptr ? audio->GetCurrentFs() : 0);
    // Comes last because it reads the node and the plug points that the base SetNode has just
    // stored.
    CreateNodePlug(cables);
}

void CAudioNode::RefreshMaster() {
    auto* audio = dynamic_cast<CTarnAudioNode*>(mNode);
    ShowClockState(*this, audio != nullptr ? audio->GetWClkNode() : nullptr, IsDisableNode(), false);
}

MessageT CAudioNode::AttributesMessage() const { return msg_AudioAttributes; }

bool CAudioNode::ObeyCommand(CommandT command, void* param) {
    if (command == cmd_Master) {
        BroadcastMessage(msg_MakeMaster, mNode);
        return true;
    }
    return CNodeView::ObeyCommand(command, param);
}

void CAudioNode::FindCommandStatus(CommandT command, bool& enabled, bool& usesMark, UInt16& mark, Str255 name) {
    if (command != cmd_Master) {
        CNodeView::FindCommandStatus(command, enabled, usesMark, mark, name);
        return;
    }
    // The base class is not asked for this command, so the save-sheet test is repeated here.
    enabled = !SaveSheetOpen();
}
