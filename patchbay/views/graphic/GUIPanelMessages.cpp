// What the panel hears from its node views, selector windows and drop receivers, and the commands it posts for
// them; the plug selectors' placing and pairing; the word-clock master and slave requests.
#include <algorithm>

#include "CGUIConnectionView.h"
#include "CNodeDragAndDrop.h"
#include "CNodeView.h"
#include "CPlugSelectorWind.h"
#include "NodeViewIds.h"
#include "PlugSelectorIds.h"
#include "QDPorts.h"
#include "QDRegions.h"
#include "QDScreen.h"
#include "QDWindows.h"
#include "RoutaCommandRecords.h"
#include "TarnAudioNode.h"
#include "TarnNodeList.h"
#include "TarnWClkNode.h"
#include "UDesktopServices.h"

namespace {

// Callers pass the address of a record on their own stack, so the pointer is good only until the
// calling method returns.
void Post(CGUIConnectionView& panel, CommandT command, void* record) {
    panel.PostCommand(static_cast<long>(command), record);
}

// The strips' drop messages and the area each asks for.
struct DropMessage {
    MessageT message;
    // The numbers are those of the strips' zones: 0 left, 1 top, 2 bottom, 3 right.
    std::uint8_t area;
};
constexpr DropMessage kDropMessages[] = {{FOUR_CHAR_CODE("NdLf"), 0},
                                         {FOUR_CHAR_CODE("NdTp"), 1},
                                         {FOUR_CHAR_CODE("NdBt"), 2},
                                         {FOUR_CHAR_CODE("NdRt"), 3}};

// The null tests come first because both owners are read in the call; a node that is not there
// shares an interface with nothing.
bool SameInterface(const CTarnAudioNode* a, const CTarnAudioNode* b) {
    return a != nullptr && b != nullptr && CTarnNodeList::CheckSameInterface(a->GetOwner(), b->GetOwner());
}

}  // namespace

void CGUIConnectionView::ListenToMessage(MessageT message, void* param) {
    // The cast is made before the message is known. The pointer is a node only for some messages:
    // the selector messages carry a view and the drops a record, so those branches must cast param
    // themselves and leave this variable alone.
    auto* node = static_cast<CTarnBaseNode*>(param);
    switch (message) {
        case nodeview::msg_AudioAttributes:
        case nodeview::msg_MIDIAttributes:
            CloseAllSelectorWind();
            Post(*this, message, param);
            return;
        case nodeview::msg_RemoveNode:
            for (CPlugSelectorWind* selector : {m_pInputSelector, m_pOutputSelector}) {
                if (selector != nullptr && selector->IsVisible()) selector->SetShowHide(false);
            }
            Post(*this, message, param);
            return;
        case nodeview::msg_NodeError:
        case nodeview::msg_IdentifyNode:
        case nodeview::msg_ReplaceNode:
        case plugselector::msg_AudioInputPlug:
        case plugselector::msg_AudioOutputPlug:
        case plugselector::msg_MIDIInputPlug:
        case plugselector::msg_MIDIOutputPlug:
            Post(*this, message, param);
            return;
        case nodeview::msg_TargetChanged:
            // The sender's parameter is dropped here; the command goes out without a record.
            Post(*this, cmd_RoutaRefreshPlugList, nullptr);
            return;
        case nodeview::msg_BecomeMaster:
            BeMaster(node);
            return;
        case nodeview::msg_MakeMaster:
            SetOneMaster(node);
            return;
        case nodeview::msg_ShowInputSelector:
            OpenSelector(static_cast<CNodeView*>(param), true);
            return;
        case nodeview::msg_ShowOutputSelector:
            OpenSelector(static_cast<CNodeView*>(param), false);
            return;
        case plugselector::msg_PlugSelected:
            ConnectSelectedPlugs();
            return;
        case nodeview::msg_DragStarts:
            // The flag stays set for the whole drag, until the matching end message has erased the
            // outlines.
            m_bDropAreaShown = true;
            ShowDropArea(node);
            return;
        case nodeview::msg_DragEnded:
            // XOR drawing erases only what the first call drew. The end message must therefore
            // name the same node as the start, since the node decides which zones refuse and are
            // left out.
            ShowDropArea(node);
            m_bDropAreaShown = false;
            return;
        default:
            break;
    }
    // A drop's message gives the strip and its record gives the slot, so a drop on the bottom
    // strip's third zone asks for area 2, slot 2. A message that is not in the table either is
    // ignored.
    for (const DropMessage& drop : kDropMessages) {
        if (message != drop.message || param == nullptr) continue;
        const auto* dropped = static_cast<const SNodeDropParam*>(param);
        SMoveNodeParam record;
        record.node = dropped->node;
        record.area = drop.area;
        record.slot = dropped->slot;
        Post(*this, cmd_RoutaMoveNode, &record);
        return;
    }
}

void CGUIConnectionView::OpenSelector(CNodeView* view, bool isInput) {
    CPlugSelectorWind* selector = isInput ? m_pInputSelector : m_pOutputSelector;
    if (view == nullptr || selector == nullptr) return;
    selector->SetNode(view->GetNode(), isInput);
    // The node has to be set before the list is built. When no list can be made, the selector is
    // neither moved nor shown.
    if (!selector->CreatePlugSelectList(view, GetConnectionList())) return;
    CPoint p = view->GetSelectorPosition(isInput);
    // The position is corrected before the window is moved and shown, so it does not appear off
    // the screen first.
    CalcScreenBounds(p, isInput);
    selector->SetPosition(p);
    selector->SetShowHide(true);
}

void CGUIConnectionView::CalcScreenBounds(CPoint& p, bool isInput) {
    CPlugSelectorWind* selector = isInput ? m_pInputSelector : m_pOutputSelector;
    if (selector == nullptr) return;
    Rect screen;
    GetPortBounds(UScreenPort::GetScreenPort(), &screen);
    RgnHandle structure = NewRgn();
    // The structure region takes in the title bar and frame, so the whole window is fitted, not
    // just its content.
    GetWindowRegion(selector->GetMacWindow(), kWindowStructureRgn, structure);
    Rect bounds;
    GetRegionBounds(structure, &bounds);
    DisposeRgn(structure);
    const std::int32_t height = bounds.bottom - bounds.top;
    const std::int32_t width = bounds.right - bounds.left;
    // The far edge is tested before the near one, so a window too large for the screen keeps its
    // top and left in view. With a screen bottom of 768 and a height of 300, y 600 becomes 468;
    // with a height of 800 it becomes -32 and is then lowered to the menu bar's height.
    if (p.y + height > screen.bottom) p.y = screen.bottom - height;
    if (p.y < GetMBarHeight()) p.y = GetMBarHeight();
    if (p.x + width > screen.right) p.x = screen.right - width;
    if (p.x < 0) p.x = 0;
}

void CGUIConnectionView::ConnectSelectedPlugs() {
    if (m_pInputSelector == nullptr || m_pOutputSelector == nullptr) return;
    // Each selection in either window leads here, so the first of the two clicks ends at this test
    // and the second one connects.
    if (!m_pInputSelector->IsPlugClicked() || !m_pOutputSelector->IsPlugClicked()) return;
    SConnectParams record;
    UInt32 firstInput = 0;
    UInt32 firstOutput = 0;
    if (!m_pInputSelector->GetSelectedPlugList(record.inputs, &firstInput) || record.inputs.empty()) return;
    if (!m_pOutputSelector->GetSelectedPlugList(record.outputs, &firstOutput) || record.outputs.empty()) return;
    // n outputs take n consecutive inputs from the first selected one; one output against n inputs becomes n
    // consecutive outputs.
    if (record.outputs.size() != 1) {
        // Three outputs against one input ask for three inputs; two outputs against five inputs
        // cut the inputs to two.
        record.inputs.clear();
        m_pInputSelector->GetSelectedPlugList(record.inputs, static_cast<UInt32>(record.outputs.size()), &firstInput);
    }
    // Still unequal when one output met several inputs, or when the inputs ran out: four outputs
    // that found only two inputs are fetched again as two.
    if (record.inputs.size() != record.outputs.size()) {
        record.outputs.clear();
        m_pOutputSelector->GetSelectedPlugList(record.outputs, static_cast<UInt32>(record.inputs.size()),
                                               &firstOutput);
    }
    // A table that ends early leaves one list shorter: only whole pairs are asked for, so the main window never
    // pairs past the end of either list.
    const std::size_t pairs = std::min(record.inputs.size(), record.outputs.size());
    record.inputs.resize(pairs);
    record.outputs.resize(pairs);
    // Both clicks are reset before the empty case returns, so a failed pairing does not linger
    // into the next one.
    m_pInputSelector->ResetConnectPlug();
    m_pOutputSelector->ResetConnectPlug();
    if (pairs == 0) return;
    Post(*this, cmd_RoutaConnect, &record);
}

void CGUIConnectionView::RefreshOpenSelectors() {
    for (CPlugSelectorWind* selector : {m_pInputSelector, m_pOutputSelector}) {
        // A hidden selector needs no refresh, because opening it builds its list again.
        if (selector != nullptr && selector->IsVisible()) selector->RefreshList(GetConnectionList());
    }
}

// The result tells whether at least one selector was showing and has been hidden.
bool CGUIConnectionView::CloseAllSelectorWind() {
    bool closed = false;
    for (CPlugSelectorWind* selector : {m_pInputSelector, m_pOutputSelector}) {
        if (selector != nullptr && selector->IsVisible()) {
            selector->SetShowHide(false);
            closed = true;
        }
    }
    return closed;
}

void CGUIConnectionView::WindowMoved(short dh, short dv) {
    for (CPlugSelectorWind* selector : {m_pInputSelector, m_pOutputSelector}) {
        // A visible selector keeps its place relative to the panel's window; a hidden one gets a
        // new position when it is opened.
        if (selector != nullptr && selector->IsVisible()) selector->MoveWindowBy(dh, dv);
    }
}

void CGUIConnectionView::HideSelf() {
    for (CPlugSelectorWind* selector : {m_pInputSelector, m_pOutputSelector}) {
        if (selector != nullptr) selector->SetShowHide(false);
    }
}

// True means the node was master already. False covers both a node without an audio part and a
// request just posted, so it does not mean that nothing was asked for.
bool CGUIConnectionView::BeMaster(CTarnBaseNode* node) {
    CTarnWClkNode* wclk = PickOutWClkNode(node);
    if (wclk != nullptr && wclk->IsMasterNode() != 0) return true;
    CTarnAudioNode* audio = PickOutAudioNode(node);
    if (audio == nullptr) return false;
    SSetWordClockMasterParam record;
    record.node = audio;
    record.master = 1;
    record.reference = nullptr;
    Post(*this, cmd_RoutaSetWordClockMaster, &record);
    return false;
}

void CGUIConnectionView::WCConnect(CTarnBaseNode* master, CTarnBaseNode* slave) {
    CTarnAudioNode* masterAudio = PickOutAudioNode(master);
    CTarnAudioNode* slaveAudio = PickOutAudioNode(slave);
    // Both ends are checked before anything is posted, so a bad slave does not leave the master
    // changed.
    if (masterAudio == nullptr || slaveAudio == nullptr) return;
    CTarnWClkNode* wclk = PickOutWClkNode(master);
    // The order is master, then slave, then the connection: the slave's record refers to the
    // master, which has to have been asked for by then.
    if (wclk == nullptr || wclk->IsMasterNode() == 0) BeMaster(master);
    SSetWordClockMasterParam slaveRecord;
    slaveRecord.node = slaveAudio;
    slaveRecord.master = 0;
    slaveRecord.reference = masterAudio;
    Post(*this, cmd_RoutaSetWordClockMaster, &slaveRecord);
    SWCConnectionParam connection;
    connection.master = masterAudio;
    connection.slaves.push_back(slaveAudio);
    Post(*this, cmd_RoutaWCConnect, &connection);
}

std::vector<CTarnAudioNode*> CGUIConnectionView::OtherClockedNodes(CTarnAudioNode* master, bool skipMasters) const {
    // Boxes in the strips, enabled, able to take a word clock, on the master's interface, in sub-pane order.
    std::vector<CTarnAudioNode*> others;
    for (CNodeView* view : NodeViews()) {
        CTarnAudioNode* audio = PickOutAudioNode(view->GetNode());
        // Area 4 is none of the four strips, whose areas run from 0 to 3.
        if (audio == nullptr || audio == master || view->GetNodeInfo().area == 4 || view->IsDisableNode()) continue;
        CTarnWClkNode* wclk = PickOutWClkNode(view->GetNode());
        // A node without clock inputs could not follow the master. With skipMasters, nodes that
        // are masters now are left out too.
        if (wclk == nullptr || wclk->GetInPlugNum() == 0 || (skipMasters && wclk->IsMasterNode() != 0)) continue;
        if (SameInterface(audio, master)) others.push_back(audio);
    }
    return others;
}

void CGUIConnectionView::SetOneMaster(CTarnBaseNode* node) {
    CTarnAudioNode* master = PickOutAudioNode(node);
    if (master == nullptr) return;
    SSetOneMasterParam record;
    record.master = master;
    // Present masters are listed as well. If A and B are masters and C is not, all on one
    // interface and able to take a clock, asking for A lists B and C.
    record.others = OtherClockedNodes(master, false);
    Post(*this, cmd_RoutaSetOneMaster, &record);
}

void CGUIConnectionView::SetOneMaster() {
    CTarnAudioNode* master = nullptr;
    for (CNodeView* view : NodeViews()) {
        if (view->GetNodeInfo().area == 4 || view->IsDisableNode()) continue;
        CTarnWClkNode* wclk = PickOutWClkNode(view->GetNode());
        if (wclk != nullptr && wclk->IsMasterNode() != 0) {
            // A master without an audio node leaves this null and the search goes on; the first
            // one that has an audio node, in view order, wins.
            master = PickOutAudioNode(view->GetNode());
            if (master != nullptr) break;
        }
    }
    // Without a master there is no one to make the only master: nothing is asked for.
    if (master == nullptr) return;
    SSetOneMasterParam record;
    record.master = master;
    // Unlike the request for a given node, this leaves other present masters out: with A and B
    // masters and C not, A is found first and only C is listed.
    record.others = OtherClockedNodes(master, true);
    Post(*this, cmd_RoutaSetOneMaster, &record);
}
