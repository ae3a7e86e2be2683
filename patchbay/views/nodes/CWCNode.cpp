/*
 * Fills in the word-clock box of a device and turns its clicks and menu commands into broadcasts.
 * Everything starts from mNode, cast to CNodeAdapter: the adapter leads to the clock node for
 * plugs and master state, and to the audio node for the sample rate, the error message and the
 * element type. SetNode picks the frame, hands the record to the base class, then shows the
 * captions and builds the plug buttons. RefreshMaster and CreateNodePlug each redo one of those
 * parts without a new record.
 */
#include "CWCNode.h"

#include "CNodeAdapter.h"
#include "CToolTip.h"
#include "CTransParentPict.h"
#include "NodeCaptions.h"
#include "NodeViewIds.h"
#include "TarnNodeList.h"

using namespace nodeview;

namespace {

// Word-clock frame pictures by area and size class: with word-clock inputs; the picture without inputs is 2 above.
constexpr ResIDT kClockFrames[][3] = {
    {622, 628, 634},  // left
    {604, 610, 616},  // top
    {601, 607, 613},  // bottom
    {619, 625, 631},  // right
    {622, 628, 634},  // centre
};
constexpr ResIDT kWithoutInputsOffset = 2;

}  // namespace

// The cast is made anew on each call and gives null when mNode is null or another kind of node, so
// callers test the result.
CNodeAdapter* CWCNode::Adapter() const { return dynamic_cast<CNodeAdapter*>(mNode); }

CTarnWClkNode* CWCNode::WClkNode() const { return Adapter() != nullptr ? Adapter()->m_pWClkNode : nullptr; }

// The area is the row of kClockFrames, so the first test keeps the index inside its five rows.
// Size classes 1 and 2 take the first two columns, and any other value takes the third. Area 1
// with size class 2 gives 610, or 612 without inputs.
ResIDT CWCNode::GetNodeTagID(const strNodeInfo& record, bool hasInputs) {
    if (record.area > kAreaCentre) return 0;
    const std::size_t column = record.sizeClass == 1 ? 0 : (record.sizeClass == 2 ? 1 : 2);
    const ResIDT withInputs = kClockFrames[record.area][column];
    return hasInputs ? withInputs : static_cast<ResIDT>(withInputs + kWithoutInputsOffset);
}

bool CWCNode::IsWclkConnected(CTarnWClkNode* wclkNode, short plug, bool isInput, std::vector<CConnection*>* cables) {
    if (wclkNode == nullptr || plug < 0) return false;
    const auto i = static_cast<std::uint32_t>(plug);
    CTarnWClkPlug* p = isInput ? wclkNode->GetWClkIn(i) : wclkNode->GetWClkOut(i);
    // Having connections is not enough: the plug still counts as unconnected when its mode among
    // the given cables is free.
    if (p == nullptr || p->GetNumberOfConnection() == 0) return false;
    return GetWClkPlugMode(cables, isInput, p) != kPlugModeFree;
}

void CWCNode::SetNode(const strNodeInfo& record, std::vector<CConnection*>* cables) {
    // Taken from the record and not through WClkNode, because nothing here has put the record's
    // node into mNode before the base call below.
    auto* adapter = dynamic_cast<CNodeAdapter*>(record.node);
    CTarnWClkNode* clock = adapter != nullptr ? adapter->m_pWClkNode : nullptr;
    const bool hasInputs = clock != nullptr && clock->GetInPlugNum() >= 1;
    const ResIDT tag = GetNodeTagID(record, hasInputs);
    if (auto* frame = dynamic_cast<CTransParentPict*>(FindPaneByID(kFrame))) frame->SetPictureID(tag);
    // Without word-clock inputs the input area opens the output selector.
    if (tag != 0 && !hasInputs) {
        if (auto* area = dynamic_cast<CClickWatcher*>(FindPaneByID(kInputArea))) {
            area->SetSingleClickMessage(msg_OutputArea);
        }
    }
    CNodeView::SetNode(record, cables);
    // IsDisableNode answers from mNode, so this has to stay after the base call.
    ShowClockState(*this, clock, IsDisableNode(), false);
    const CTarnAudioNode* audio = adapter != nullptr ? adapter->GetAudioNode() : nullptr;
    ShowRate(*this, audio != nullptr ? audio->GetCurrentFs() : 0);
    CreateNodePlug(cables);
}

void CWCNode::RefreshMaster() { ShowClockState(*this, WClkNode(), IsDisableNode(), false); }

void CWCNode::CreateNodePlug(std::vector<CConnection*>* cables) {
    // The old buttons go first, so a repeated call replaces the runs that start at panes 1 and 101
    // instead of adding to them. Without a clock node, IsWclkConnected answers false for either
    // side.
    DeletePaneRun(kFirstInputPlug);
    DeletePaneRun(kFirstOutputPlug);
    CTarnWClkNode* clock = WClkNode();
    CreatePlugButtons(true, [&](short i) { return IsWclkConnected(clock, i, true, cables); });
    CreatePlugButtons(false, [&](short i) { return IsWclkConnected(clock, i, false, cables); });
}

void CWCNode::ListenToMessage(MessageT message, void* param) {
    switch (message) {
        case msg_MasterButton:
            if (!IsDisableNode()) BroadcastMessage(msg_BecomeMaster, mNode);
            break;
        case msg_StateArea:
            if (!IsDisableNode()) {
                // The device's error is the audio node's.
                CTarnBaseNode* node = mNode;
                if (CNodeAdapter* adapter = Adapter()) node = adapter->GetAudioNode();
                // Listeners get the address of this local pointer, not the node itself, so they
                // must read it during the broadcast and not keep it.
                BroadcastMessage(msg_NodeError, &node);
            }
            break;
        default:
            CNodeView::ListenToMessage(message, param);
            break;
    }
}

// The word-clock side's attributes are the device's audio attributes.
MessageT CWCNode::AttributesMessage() const { return msg_AudioAttributes; }

bool CWCNode::ObeyCommand(CommandT command, void* param) {
    const CTarnWClkNode* clock = WClkNode();
    // A disabled box, or one in the centre area, opens no selector, yet the plug commands still
    // return true and so count as handled.
    const bool open = !IsDisableNode() && mNodeInfo.area != kAreaCentre;
    switch (command) {
        case cmd_Master:
            BroadcastMessage(msg_MakeMaster, mNode);
            return true;
        case cmd_InputPlugs:
            if (open && clock != nullptr && clock->GetInPlugNum() >= 1) BroadcastMessage(msg_ShowInputSelector, this);
            return true;
        case cmd_OutputPlugs:
            if (open && clock != nullptr && clock->IsMasterNode() != 0) BroadcastMessage(msg_ShowOutputSelector, this);
            return true;
        default:
            return CNodeView::ObeyCommand(command, param);
    }
}

void CWCNode::FindCommandStatus(CommandT command, bool& enabled, bool& usesMark, UInt16& mark, Str255 name) {
    const CTarnWClkNode* clock = WClkNode();
    // The null test on clock is part of open because the cases below dereference clock only once
    // open is true.
    const bool open = !IsDisableNode() && IsTarget() && mNodeInfo.area != kAreaCentre && clock != nullptr;
    switch (command) {
        case cmd_Master:
            enabled = true;
            break;
        case cmd_OutputPlugs:
            // Output plugs are offered only while the clock node is master and input plugs only
            // while it is not, so the two are never enabled together.
            enabled = open && clock->IsMasterNode() != 0;
            break;
        case cmd_InputPlugs:
            enabled = open && clock->GetInPlugNum() >= 1 && clock->IsMasterNode() == 0;
            break;
        default:
            CNodeView::FindCommandStatus(command, enabled, usesMark, mark, name);
            return;
    }
    // The default case has already returned, so an open save sheet overrides just the three
    // commands handled here.
    if (SaveSheetOpen()) enabled = false;
}

// With an adapter, its answer is final; the base version serves only when the cast fails. The
// getters below keep to the same order.
bool CWCNode::IsDisableNode() {
    if (CNodeAdapter* adapter = Adapter()) return adapter->IsDisableNode();
    return CNodeView::IsDisableNode();
}

bool CWCNode::IsErrorNode() {
    if (CNodeAdapter* adapter = Adapter()) return adapter->IsErrorNode() != 0;
    return CNodeView::IsErrorNode();
}

std::uint64_t CWCNode::GetGuid() {
    if (CNodeAdapter* adapter = Adapter()) return adapter->GetGuid();
    return CNodeView::GetGuid();
}

std::uint32_t CWCNode::GetStatus() {
    if (CNodeAdapter* adapter = Adapter()) return adapter->GetStatus();
    return CNodeView::GetStatus();
}

std::uint32_t CWCNode::GetElementType() {
    if (CNodeAdapter* adapter = Adapter()) {
        const CTarnAudioNode* audio = adapter->GetAudioNode();
        const CTarnNodeList* device = audio != nullptr ? audio->GetOwner() : nullptr;
        // An adapter without an audio node or owner gives 0 and does not fall back to the base
        // class.
        return device != nullptr ? device->GetElementType() : 0;
    }
    return CNodeView::GetElementType();
}

bool CWCNode::IsGrayoutNode() {
    if (CNodeAdapter* adapter = Adapter()) return adapter->IsGrayoutNode();
    return CNodeView::IsGrayoutNode();
}

COLORREF CWCNode::GetBackColor() {
    if (CNodeAdapter* adapter = Adapter()) return adapter->GetBackColor();
    return CNodeView::GetBackColor();
}

std::uint32_t CWCNode::GetNodeIcon() {
    if (CNodeAdapter* adapter = Adapter()) return adapter->GetNodeIcon();
    return CNodeView::GetNodeIcon();
}

const char* CWCNode::GetModuleName() {
    if (CNodeAdapter* adapter = Adapter()) return adapter->GetModuleName();
    return CNodeView::GetModuleName();
}

const char* CWCNode::GetNickname() {
    if (CNodeAdapter* adapter = Adapter()) return adapter->GetNickname();
    return CNodeView::GetNickname();
}
