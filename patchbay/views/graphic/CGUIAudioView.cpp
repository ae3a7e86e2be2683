// The audio and MIDI panels: their node boxes and their plugs' numbers.
#include <algorithm>

#include "CAudioNode.h"
#include "CGUIPanels.h"
#include "CMIDINode.h"
#include "TarnAudioNode.h"
#include "TarnPlug.h"

// Gives the shared graphic panel what differs by signal kind: node box class and plug number.
// MakeNodeView registers the class passed here just before each build, so both panels can use the
// same layouts.
CNodeView* CGUIAudioView::CreateNodeView(const strNodeInfo& info) {
    return MakeNodeView(info, &TRegistrar<CAudioNode>::CreateFromStream);
}

// Null or a plug of another kind gives 0.
std::uint32_t CGUIAudioView::GetPlugID(CTarnBasePlug* plug) {
    auto* audio = dynamic_cast<CTarnAudioPlug*>(plug);
    return audio != nullptr ? audio->GetPlugID() : 0;
}

void CGUIAudioView::MasterSlaveChanged(CTarnAudioNode* node) {
    for (CNodeView* view : NodeViews()) {
        // Without the null test, a null argument would match views that have no node.
        if (node != nullptr && view->GetNode() == node) view->RefreshMaster();
    }
}

CNodeView* CGUIMIDIView::CreateNodeView(const strNodeInfo& info) {
    return MakeNodeView(info, &TRegistrar<CMIDINode>::CreateFromStream);
}

std::uint32_t CGUIMIDIView::GetPlugID(CTarnBasePlug* plug) {
    auto* midi = dynamic_cast<CTarnMIDIPlug*>(plug);
    return midi != nullptr ? midi->GetPlugID() : 0;
}
