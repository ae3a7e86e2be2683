// The word-clock panel: a device's word-clock side through an adapter; cables are made as master and slave
// requests and removed whole.
#include <algorithm>

#include "CGUIPanels.h"
#include "CNodeAdapter.h"
#include "CPlugSelectorWind.h"
#include "CWCNode.h"
#include "RoutaCommandRecords.h"
#include "TarnAudioNode.h"

namespace {

// A null node and one that is not an adapter both give null, so every caller that compares the
// result must reckon with two nulls being equal.
CTarnAudioNode* AudioOf(CTarnBaseNode* node) {
    auto* adapter = dynamic_cast<CNodeAdapter*>(node);
    return adapter != nullptr ? adapter->GetAudioNode() : nullptr;
}

}  // namespace

CNodeView* CGUIWCView::CreateNodeView(const strNodeInfo& info) {
    return MakeNodeView(info, &TRegistrar<CWCNode>::CreateFromStream);
}

CTarnBaseNode* CGUIWCView::PickOutBaseNode(CTarnBaseNode* node) { return AudioOf(node); }

// A null list redraws every box. Otherwise the list is searched for the audio node behind each
// box's adapter, and a box whose node is no adapter is skipped.
void CGUIWCView::RefresNodes(std::vector<CTarnBaseNode*>* nodes) {
    for (CNodeView* view : NodeViews()) {
        CTarnBaseNode* audio = AudioOf(view->GetNode());
        if (nodes == nullptr || (audio != nullptr && std::find(nodes->begin(), nodes->end(), audio) != nodes->end())) {
            view->Draw(nullptr);
        }
    }
}

void CGUIWCView::AttributeChanged(CTarnBaseNode* node) {
    if (node == nullptr) return;
    for (CNodeView* view : NodeViews()) {
        CTarnBaseNode* adapter = view->GetNode();
        CTarnBaseNode* audio = AudioOf(adapter);
        // The changed node may be the adapter itself, the audio node behind it or another node of
        // the same owner. The owner must be non-null, or two nodes without an owner would match.
        const bool sameDevice =
            adapter == node || (audio != nullptr && (audio == node || (node->GetOwner() != nullptr &&
                                                                        audio->GetOwner() == node->GetOwner())));
        if (sameDevice) view->RefreshNode();
    }
    Refresh();
}

void CGUIWCView::MasterSlaveChanged(CTarnAudioNode* node) {
    // Without the test for a null node, a selector whose node is no adapter would match it, null
    // against null.
    if (m_pOutputSelector != nullptr && node != nullptr && AudioOf(m_pOutputSelector->GetNode()) == node) {
        m_pOutputSelector->SetShowHide(false);
    }
    for (CNodeView* view : NodeViews()) {
        if (node != nullptr && AudioOf(view->GetNode()) == node) view->RefreshMaster();
    }
}

void CGUIWCView::ListenToMessage(MessageT message, void* param) {
    if (message == FOUR_CHAR_CODE("SIPs")) {
        // A slave is picked only after its master, and never the master's own device.
        auto* view = static_cast<CNodeView*>(param);
        if (view == nullptr || m_pOutputSelector == nullptr || !m_pOutputSelector->IsVisible()) return;
        // Two nodes that are not adapters both give null here, so that pair is dropped too.
        if (AudioOf(view->GetNode()) == AudioOf(m_pOutputSelector->GetNode())) return;
        CGUIConnectionView::ListenToMessage(message, param);
        return;
    }
    if (message == FOUR_CHAR_CODE("SelP")) {
        if (m_pInputSelector == nullptr || m_pOutputSelector == nullptr) return;
        // With a plug clicked on one side only, nothing is connected and neither selector is
        // reset.
        if (!m_pInputSelector->IsPlugClicked() || !m_pOutputSelector->IsPlugClicked()) return;
        // The output selector's node goes first, as the master. Whole nodes are passed, not the
        // clicked plugs.
        WCConnect(m_pOutputSelector->GetNode(), m_pInputSelector->GetNode());
        m_pInputSelector->ResetConnectPlug();
        m_pOutputSelector->ResetConnectPlug();
        return;
    }
    CGUIConnectionView::ListenToMessage(message, param);
}

void CGUIWCView::PostCommand(long command, void* param) {
    if (command != static_cast<long>(cmd_RoutaDisconnect)) {
        // The call names CConnectionView, so it bypasses whatever CGUIConnectionView does with
        // commands.
        CConnectionView::PostCommand(command, param);
        return;
    }
    const auto* request = static_cast<const SDisconnectParams*>(param);
    // One pair of a word-clock cable cannot be removed alone: only whole-cable requests are carried out.
    if (request == nullptr || request->byPlugs != 0) return;
    // This field is read as a cable pointer only once byPlugs is known to be 0, so the test above
    // must stay ahead of the cast.
    auto* cable = reinterpret_cast<CConnection*>(request->inputOrCable);
    if (cable == nullptr) return;
    std::vector<CTarnBasePlug*> inputs;
    std::vector<CTarnBasePlug*> outputs;
    cable->GetInputPlugs(inputs);
    cable->GetOutputPlugs(outputs);
    auto* input = inputs.empty() ? nullptr : dynamic_cast<CPlugAdapter*>(inputs.front());
    auto* output = outputs.empty() ? nullptr : dynamic_cast<CPlugAdapter*>(outputs.front());
    // Only the first plug of each side is used. A side that is empty or whose first plug is no
    // adapter goes into the record as null, and the command is still posted. The record lives on
    // the stack, so its address is good only during the call.
    SWCDisconnectParam record;
    record.input = input != nullptr ? input->m_pWClkPlug : nullptr;
    record.output = output != nullptr ? output->m_pWClkPlug : nullptr;
    CConnectionView::PostCommand(static_cast<long>(cmd_RoutaWCDisconnect), &record);
}
