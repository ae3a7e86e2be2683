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

MessageT CMIDINode::AttributesMessage() const { return msg_MIDIAttributes; }
