/*
 * Turns the node list into two vectors of records, output plugs with their connections and input
 * plugs, and rebuilds the rows of three lists from them: outputs, the peers they lead to, and
 * inputs. SetNodeList keeps the list's pointer; each later sort walks that list afresh, orders the
 * records and remakes the rows. Row n stands for record n - 1, so rows and records must change
 * together. Button messages enter through ListenToMessage, and a change of column widths ends in
 * AlignSortButtons so that the sort boxes follow.
 */
#include "CListPanels.h"

#include <algorithm>
#include <vector>

#include "CCustomList.h"
#include "CNodeManager.h"
#include "CPlugItem.h"
#include "CTableHeader.h"
#include "LScrollerView.h"
#include "PatchbayResourceIds.h"
#include "RoutaCommandRecords.h"
#include "TarnAudioNode.h"
#include "TarnMIDINode.h"
#include "TarnNodeList.h"
#include "TarnPlug.h"
#include "UReanimator.h"

namespace {

using Info = CListConnectionView::CBasePlugInfo;
using Comparator = CListPanelView::Comparator;

// Entry i orders by column i + 1. The sorts index these tables by a button's distance from the
// first of its group, so input button 304 gives 304 - 302 = 2 and picks ComparePlugNickname, the
// third column.
constexpr Comparator kAudioPlugOrders[] = {CListConnectionView::CompAudioWordClock,
                                           CListConnectionView::CompAudioModuleNickname,
                                           CListConnectionView::ComparePlugNickname,
                                           CListConnectionView::CompAudioVendorName,
                                           CListConnectionView::CompAudioFormat};
constexpr Comparator kAudioPeerOrders[] = {CListConnectionView::CompAudioConnWC,
                                           CListConnectionView::CompAudioConnModNickname,
                                           CListConnectionView::CompAudioConnPlugNickname,
                                           CListConnectionView::CompAudioConnVendorName,
                                           CListConnectionView::CompAudioConnFormat};
constexpr Comparator kMIDIPlugOrders[] = {CListConnectionView::CompMIDIModuleNickname,
                                          CListConnectionView::ComparePlugNickname,
                                          CListConnectionView::CompMIDIVendorName,
                                          CListConnectionView::CompMIDIFormat};
constexpr Comparator kMIDIPeerOrders[] = {CListConnectionView::CompMIDIConnModNickname,
                                          CListConnectionView::CompMIDIConnPlugNickname,
                                          CListConnectionView::CompMIDIConnVendorName,
                                          CListConnectionView::CompMIDIConnFormat};

// The values fill the struct by position. The button ranges have to agree with the column count,
// because the sorts check a button only against its range: 600 to 609 is two sides of five
// columns, 302 to 306 one side.
CListPanelView::Traits AudioTraits() {
    return {true,         PatchbayResources().PPob_mListAudioView,
            5,            2,            600,
            609,          302,
            306,          309,
            310,          308,
            311,          FOUR_CHAR_CODE("AuCs"),
            FOUR_CHAR_CODE("AuIs"), kAudioPlugOrders,
            kAudioPeerOrders};
}

// The same number can mean another pane than in the audio panel: 309 is the connections' forward
// arrow there and their reversed arrow here. Shared code must therefore take pane numbers from
// m_traits.
CListPanelView::Traits MIDITraits() {
    return {false,        PatchbayResources().PPob_mListMIDIView,
            4,            1,            600,
            607,          302,
            305,          308,
            309,          307,
            310,          FOUR_CHAR_CODE("MiCs"),
            FOUR_CHAR_CODE("MiIs"), kMIDIPlugOrders,
            kMIDIPeerOrders};
}

}  // namespace

// m_traits is a copy, so the temporary passed by the derived constructors may go; the order tables
// it points to are static. Both directions start with the forward arrow's state.
CListPanelView::CListPanelView(LStream* stream, const Traits& traits) : CListConnectionView(stream), m_traits(traits) {
    m_connectionSortOrder = true;
    m_inputSortOrder = true;
}

void CListPanelView::FinishCreateSelf() {
    CListConnectionView::FinishCreateSelf();
    UReanimator::LinkListenerToControls(this, this, m_traits.layout);
}

CTarnBaseNode* CListPanelView::OwnerOf(CTarnBasePlug* plug) {
    if (auto* audio = dynamic_cast<CTarnAudioPlug*>(plug)) return audio->GetOwner();
    if (auto* midi = dynamic_cast<CTarnMIDIPlug*>(plug)) return midi->GetOwner();
    return nullptr;
}

CTarnBasePlug* CListPanelView::OutPlug(CTarnBaseNode* node, std::uint32_t index) const {
    if (m_traits.audio) {
        auto* audio = dynamic_cast<CTarnAudioNode*>(node);
        return audio != nullptr ? audio->GetAudioOut(index) : nullptr;
    }
    auto* midi = dynamic_cast<CTarnMIDINode*>(node);
    return midi != nullptr ? midi->GetMIDIOut(index) : nullptr;
}

CTarnBasePlug* CListPanelView::InPlug(CTarnBaseNode* node, std::uint32_t index) const {
    if (m_traits.audio) {
        auto* audio = dynamic_cast<CTarnAudioNode*>(node);
        return audio != nullptr ? audio->GetAudioIn(index) : nullptr;
    }
    auto* midi = dynamic_cast<CTarnMIDINode*>(node);
    return midi != nullptr ? midi->GetMIDIIn(index) : nullptr;
}

// Makes one record per connection, not per plug: an output with three connections gives {plug, 0},
// {plug, 1} and {plug, 2}, and so three rows. Clearing comes before the null test, so a null node
// list leaves no old records behind.
void CListPanelView::BuildConnectionRecords() {
    m_connectionRecords->clear();
    if (m_nodeList == nullptr) return;
    for (const strNodeInfo& info : *m_nodeList) {
        CTarnBaseNode* node = info.node;
        if (node == nullptr || node->IsDisableNode() || info.area == kCentreArea) continue;
        for (std::uint32_t i = 0; i < node->GetOutPlugNum(); ++i) {
            CTarnBasePlug* plug = OutPlug(node, i);
            if (plug == nullptr) continue;
            const std::uint32_t n = plug->GetNumberOfConnection();
            // An unconnected output still needs a row from which it can be selected and connected.
            // The -1 tells CreateListView that there is no peer to look up.
            if (n == 0) {
                m_connectionRecords->push_back({plug, -1});
            }
            for (std::uint32_t c = 0; c < n; ++c) {
                m_connectionRecords->push_back({plug, static_cast<SInt32>(c)});
            }
        }
    }
}

void CListPanelView::BuildInputRecords() {
    m_inputRecords->clear();
    if (m_nodeList == nullptr) return;
    for (const strNodeInfo& info : *m_nodeList) {
        CTarnBaseNode* node = info.node;
        if (node == nullptr || node->IsDisableNode() || info.area == kCentreArea) continue;
        const std::uint32_t count = m_traits.audio ? dynamic_cast<CTarnAudioNode*>(node)->GetInPlugNum()
                                                   : dynamic_cast<CTarnMIDINode*>(node)->GetInPlugNum();
        for (std::uint32_t i = 0; i < count; ++i) {
            if (CTarnBasePlug* plug = InPlug(node, i)) m_inputRecords->push_back({plug, -1});
        }
    }
}

// Replaces the rows of one list with one row per record, in record order, so the records must be
// built and sorted beforehand. Scroll broadcasts stay suppressed until the new rows are complete.
void CListPanelView::CreateListView(std::vector<CBasePlugInfo>* records, CCustomList* list, CTableHeader*) {
    list->SetSuppressScrollBroadcast(true);
    // Rows must not keep plugs a rebuild of the model may have freed.
    if (!m_traits.audio) SetInvalidPlugs(list);
    const std::vector<LOutlineItem*> items = list->GetFirstLevelItems();
    // The vector is a copy, so removing rows does not disturb the loop. Going from the last row up
    // spares the remaining rows a change of index.
    for (auto it = items.rbegin(); it != items.rend(); ++it) list->RemoveItem(*it, false, false);
    LOutlineItem* after = nullptr;
    for (const CBasePlugInfo& record : *records) {
        CTarnBasePlug* plug = record.plug;
        // The peer list reads the same records as the output list but shows the far end of each
        // connection. A record with connection -1 still gets a row, with a null plug that shows as
        // dashes; skipping it would shift the later peers against their outputs.
        if (list == m_peerList) {
            plug = nullptr;
            if (record.connection >= 0 && record.plug != nullptr) {
                plug = CNodeManager::FindBasePlug(
                    record.plug->GetConnectionPoint(static_cast<std::uint32_t>(record.connection)), m_traits.audio,
                    true);
            }
        }
        CPlugItem* item = MakeItem(plug);
        item->SetNodeManager(m_nodeManager);
        list->InsertItem(item, nullptr, after, true, true);
        after = item;
    }
    // The connection list scrolls by the bar between its halves, the input list by its own.
    const PaneIDT scrollerID = list == m_outputList ? kConnectionScroller : list == m_inputList ? kInputScroller : 0;
    if (auto* scroller = scrollerID != 0 ? dynamic_cast<LScrollerView*>(FindPaneByID(scrollerID)) : nullptr) {
        list->SetScroller(scroller);
        scroller->InstallView(list);
    }
    list->SetSuppressScrollBroadcast(false);
    list->Refresh();
}

// The order of steps matters. The selection is taken while records and rows still agree; then
// records and rows are rebuilt, sorted and fitted. The selection goes back last because a sort
// remakes the rows.
void CListPanelView::SetNodeList(std::vector<strNodeInfo>* nodes) {
    // Kept as a pointer, not copied. Later sorts walk it again, so the caller must keep the vector
    // alive for as long as it is set here.
    m_nodeList = nodes;
    std::vector<CBasePlugInfo> outputs;
    std::vector<CBasePlugInfo> inputs;
    RemSelectedItem(m_outputList, *m_connectionRecords, outputs);
    RemSelectedItem(m_inputList, *m_inputRecords, inputs);
    BuildConnectionRecords();
    BuildInputRecords();
    if (m_traits.audio) {
        SetInvalidPlugs(m_outputList);
        SetInvalidPlugs(m_peerList);
        SetInvalidPlugs(m_inputList);
    }
    CreateListView(m_inputRecords, m_inputList, m_inputHeader);
    CreateListView(m_connectionRecords, m_outputList, m_outputHeader);
    CreateListView(m_connectionRecords, m_peerList, m_peerHeader);
    // The rows just made are in node list order. A result of 0 means that no sort button is on and
    // this order stays; otherwise the sort rebuilds records and rows once more.
    if (const PaneIDT button = GetSelectedButton(m_traits.connectionFirst, m_traits.connectionLast)) {
        ConnectionSort(button);
    }
    if (const PaneIDT button = GetSelectedButton(m_traits.inputFirst, m_traits.inputLast)) InputSort(button);
    // A name longer than its column (a device renamed, a network read back) widens it, so that names show whole; a
    // format that grew (a longer rate or data type) is kept in sight; otherwise the user's widths stay.
    bool changed = false;
    for (auto [header, list] : {std::pair{m_outputHeader, m_outputList}, std::pair{m_peerHeader, m_peerList},
                                std::pair{m_inputHeader, m_inputList}}) {
        bool grew = false;
        for (const TableIndexT column : {m_traits.moduleColumn, m_traits.moduleColumn + 1, m_traits.columns}) {
            const UInt16 before = header->GetColWidth(column);
            SuitableCol(column, header, list, static_cast<SInt16>(before));
            grew = grew || header->GetColWidth(column) > before;
        }
        if (grew) {
            MakeRoomForFormat(header, list);
            changed = true;
        }
    }
    if (changed) AlignSortButtons();
    FitColumnsOnce();
    SetSelectedItem(m_outputList, *m_connectionRecords, outputs);
    SetSelectedItem(m_inputList, *m_inputRecords, inputs);
}

// Both arguments are ignored; the sorts reread the list kept by SetNodeList. With no button on,
// GetSelectedButton gives 0, which picks no comparator, yet a reversed direction still turns the
// node list order round.
void CListPanelView::ChangeNode(std::vector<strNodeInfo>*, std::vector<CTarnBaseNode*>*) {
    ConnectionSort(GetSelectedButton(m_traits.connectionFirst, m_traits.connectionLast));
    InputSort(GetSelectedButton(m_traits.inputFirst, m_traits.inputLast));
}

// Rebuilding the records first makes ties fall back to node list order and not to the order of the
// previous sort. With sorted false the direction is ignored too.
void CListPanelView::SortConnections(PaneIDT button, bool sorted) {
    std::vector<CBasePlugInfo> saved;
    RemSelectedItem(m_outputList, *m_connectionRecords, saved);
    BuildConnectionRecords();
    if (sorted) {
        if (button >= m_traits.connectionFirst && button <= m_traits.connectionLast) {
            const auto index = static_cast<std::size_t>(button - m_traits.connectionFirst);
            // The output side's columns come first, then the peer side's. For MIDI, button 605 has
            // index 5, past the 4 plug orders, so 5 - 4 = 1 picks CompMIDIConnPlugNickname.
            const Comparator order = index < m_traits.columns ? m_traits.plugOrders[index]
                                                              : m_traits.peerOrders[index - m_traits.columns];
            std::stable_sort(m_connectionRecords->begin(), m_connectionRecords->end(), order);
        }
        // Reversing the sorted vector turns ties round as well: connections 0, 1 and 2 of one
        // plug, if they compare equal, come out as 2, 1, 0.
        if (!m_connectionSortOrder) std::reverse(m_connectionRecords->begin(), m_connectionRecords->end());
    }
    CreateListView(m_connectionRecords, m_outputList, m_outputHeader);
    CreateListView(m_connectionRecords, m_peerList, m_peerHeader);
    SetSelectedItem(m_outputList, *m_connectionRecords, saved);
}

// Works as SortConnections does, but leaves the output and peer lists alone. The range test keeps
// the index inside the table; button 0 skips the comparison but not the reversal.
void CListPanelView::SortInputs(PaneIDT button, bool sorted) {
    std::vector<CBasePlugInfo> saved;
    RemSelectedItem(m_inputList, *m_inputRecords, saved);
    BuildInputRecords();
    if (sorted) {
        if (button >= m_traits.inputFirst && button <= m_traits.inputLast) {
            std::stable_sort(m_inputRecords->begin(), m_inputRecords->end(),
                             m_traits.plugOrders[button - m_traits.inputFirst]);
        }
        if (!m_inputSortOrder) std::reverse(m_inputRecords->begin(), m_inputRecords->end());
    }
    CreateListView(m_inputRecords, m_inputList, m_inputHeader);
    SetSelectedItem(m_inputList, *m_inputRecords, saved);
}

void CListPanelView::ConnectionSort(PaneIDT button) { SortConnections(button, true); }

void CListPanelView::InputSort(PaneIDT button) { SortInputs(button, true); }

void CListPanelView::DefaultSort(bool inputs) { inputs ? SortInputs(0, false) : SortConnections(0, false); }

// Swaps in a new item for the plug's row without touching the records, so the sort order and row
// numbers hold. Outputs are searched before inputs, and the first match ends the search.
void CListPanelView::RefreshList(CTarnBasePlug* plug) {
    for (CCustomList* list : {m_outputList, m_inputList}) {
        for (LOutlineItem* row : list->GetFirstLevelItems()) {
            auto* old = dynamic_cast<CPlugItem*>(row);
            if (old == nullptr || old->GetPlug() != plug) continue;
            CPlugItem* item = MakeItem(plug);
            item->SetNodeManager(m_nodeManager);
            // The new row goes in before the old one is removed, because the old row is the anchor
            // for its place.
            list->InsertItem(item, nullptr, old, false, false);
            list->RemoveItem(old, false, false);
            return;
        }
    }
}

// Row 0 means that nothing is selected, as table rows count from 1. The input's plug comes from
// its record, hence the test against the record count and the - 1.
bool CListPanelView::SelectedSameNode() {
    const STableCell output = m_outputList->GetFirstSelectedCell();
    const STableCell input = m_inputList->GetFirstSelectedCell();
    if (output.row == 0 || input.row == 0 || input.row > m_inputRecords->size()) return false;
    return OwnerOf(RowPlug(m_outputList, output.row)) == OwnerOf((*m_inputRecords)[input.row - 1].plug);
}

bool CListPanelView::SelectedSameInterface() {
    const STableCell output = m_outputList->GetFirstSelectedCell();
    const STableCell input = m_inputList->GetFirstSelectedCell();
    if (output.row == 0 || input.row == 0 || input.row > m_inputRecords->size()) return false;
    CTarnBaseNode* out = OwnerOf(RowPlug(m_outputList, output.row));
    CTarnBaseNode* in = OwnerOf((*m_inputRecords)[input.row - 1].plug);
    if (out == nullptr || in == nullptr) return false;
    return CTarnNodeList::CheckSameInterface(out->GetOwner(), in->GetOwner());
}

// Pairs the selected outputs with as many inputs, counted down from the first selected input row.
// With four outputs selected and only two inputs of that node from there on, both vectors end up
// with two plugs.
void CListPanelView::ConnectedInList() {
    const std::vector<TableIndexT> rows = SelectedRows(m_outputList);
    const STableCell inputCell = m_inputList->GetFirstSelectedCell();
    if (rows.empty() || inputCell.row == 0 || inputCell.row > m_inputRecords->size()) return;
    SConnectParams params;
    CTarnBaseNode* outputNode = OwnerOf(RowPlug(m_outputList, rows.front()));
    for (TableIndexT row : rows) {
        CTarnBasePlug* plug = RowPlug(m_outputList, row);
        // Only the leading run of rows from the first output's node counts. A row of another node
        // ends it, even if later rows belong to the first node again.
        if (plug == nullptr || OwnerOf(plug) != outputNode) break;
        params.outputs.push_back(plug);
    }
    CTarnBaseNode* inputNode = OwnerOf((*m_inputRecords)[inputCell.row - 1].plug);
    if (inputNode == outputNode || params.outputs.empty()) return;
    // The inputs are neighbouring rows in the present sort order, whether selected or not, so
    // another sort can give other partners. The starting row matches its own node, so at least one
    // input is taken.
    for (std::size_t i = inputCell.row - 1; i < m_inputRecords->size() && params.inputs.size() < params.outputs.size();
         ++i) {
        CTarnBasePlug* plug = (*m_inputRecords)[i].plug;
        if (OwnerOf(plug) != inputNode) break;
        params.inputs.push_back(plug);
    }
    params.outputs.resize(params.inputs.size());
    PostCommand(FOUR_CHAR_CODE("ConP"), &params);
}

// A sort button's message is its pane number, so the ranges in m_traits serve for both. Sort
// buttons and direction toggles are dealt with here and do not reach the base class; other
// messages do.
void CListPanelView::ListenToMessage(MessageT message, void* param) {
    const auto button = static_cast<PaneIDT>(message);
    const bool connectionButton = message >= static_cast<MessageT>(m_traits.connectionFirst) &&
                                  message <= static_cast<MessageT>(m_traits.connectionLast);
    const bool inputButton = message >= static_cast<MessageT>(m_traits.inputFirst) &&
                             message <= static_cast<MessageT>(m_traits.inputLast);
    if (connectionButton || inputButton) {
        if (m_inFakeSticky) return;
        const PaneIDT first = connectionButton ? m_traits.connectionFirst : m_traits.inputFirst;
        const PaneIDT last = connectionButton ? m_traits.connectionLast : m_traits.inputLast;
        const PaneIDT forward = connectionButton ? m_traits.connectionForward : m_traits.inputForward;
        const PaneIDT reversed = connectionButton ? m_traits.connectionReversed : m_traits.inputReversed;
        const LPane* pane = FindPaneByID(button);
        // A control sends its new value along, so that is used when present. Otherwise the pane is
        // asked, and a missing pane counts as off.
        const bool on = param != nullptr ? *static_cast<SInt32*>(param) == 1 : (pane && pane->GetValue() == 1);
        if (on) {
            FakeStickyControl(button, first, last);
            connectionButton ? ConnectionSort(button) : InputSort(button);
        } else {
            DefaultSort(inputButton);
        }
        for (PaneIDT arrow : {forward, reversed}) {
            if (LPane* p = FindPaneByID(arrow)) on ? p->Enable() : p->Disable();
        }
        return;
    }
    if (message == m_traits.connectionToggle || message == m_traits.inputToggle) {
        const bool connections = message == m_traits.connectionToggle;
        bool& order = connections ? m_connectionSortOrder : m_inputSortOrder;
        const PaneIDT forward = connections ? m_traits.connectionForward : m_traits.inputForward;
        const PaneIDT reversed = connections ? m_traits.connectionReversed : m_traits.inputReversed;
        // The direction still has its old value here, so the arrow that goes with it is passed
        // first. The flip has to come after this line and before the sort, which reads the member.
        order ? ChangeSortCursor(forward, reversed) : ChangeSortCursor(reversed, forward);
        order = !order;
        if (connections) {
            ConnectionSort(GetSelectedButton(m_traits.connectionFirst, m_traits.connectionLast));
        } else {
            InputSort(GetSelectedButton(m_traits.inputFirst, m_traits.inputLast));
        }
        return;
    }
    CListConnectionView::ListenToMessage(message, param);
    switch (message) {
        case msg_OutputResized:
        case msg_PeerResized:
        case msg_InputResized:
        case msg_OutputDivider:
        case msg_PeerDivider:
        case msg_InputDivider:
        case msg_ColumnsChanged: AlignSortButtons(); break;
        default: break;
    }
}

void CListPanelView::FitColumnsOnce() {
    // An empty connection list does not use up the single fit: the flag is set only once there are
    // connection rows to measure. Inputs alone do not count.
    if (m_columnsFitted || m_connectionRecords->empty()) return;
    m_columnsFitted = true;
    for (auto [header, list] : {std::pair{m_outputHeader, m_outputList}, std::pair{m_peerHeader, m_peerList},
                                std::pair{m_inputHeader, m_inputList}}) {
        for (UInt32 column = 1; column <= m_traits.columns; ++column) {
            SuitableCol(column, header, list, static_cast<SInt16>(header->GetColWidth(column)));
        }
        MakeRoomForFormat(header, list);
    }
    AlignSortButtons();
}

// An example for audio, with a frame of 500 and floors well below: widths 60, 150, 140, 80 and 100
// make 530. Ten steps bring the second column level with the third at 140, twenty more bring both
// to 130. The format counts in the total but is never narrowed itself.
bool CListPanelView::MakeRoomForFormat(CTableHeader* header, CCustomList* list) {
    const TableIndexT format = m_traits.columns;
    std::vector<SInt32> widths;
    std::vector<SInt32> floors;
    SInt32 total = 0;
    for (TableIndexT column = 1; column <= format; ++column) {
        widths.push_back(list->GetColWidth(column));
        total += widths.back();
        // How narrow the column may become: a name's column keeps its widest name whole (or the width the person
        // gave it, where that is narrower), any other the narrowest fitted width.
        const bool names = column == m_traits.moduleColumn || column == m_traits.moduleColumn + 1;
        const SInt32 floor = names ? list->CalcFitSize(column, kNarrowestFittedColumn) : kNarrowestFittedColumn;
        floors.push_back(std::min(widths.back(), floor));
    }
    SDimension16 frame;
    list->GetFrameSize(frame);
    // A pixel at a time from the widest column before the format that may still give way, so the widest ones end
    // equally wide and the narrow ones (the clock, the vendor) keep their whole texts as long as others can give.
    bool changed = false;
    while (total > frame.width) {
        std::size_t widest = widths.size();
        // A widest equal to the size stands for none found. The bound i + 1 leaves out the format,
        // and the strict comparison lets the leftmost of equally wide columns give way first.
        for (std::size_t i = 0; i + 1 < widths.size(); ++i) {
            if (widths[i] > floors[i] && (widest == widths.size() || widths[i] > widths[widest])) widest = i;
        }
        // Every column before the format is at its floor. Without this exit the loop would not
        // end, as the total could no longer fall.
        if (widest == widths.size()) break;
        --widths[widest];
        --total;
        changed = true;
    }
    if (!changed) return false;
    for (TableIndexT column = 1; column < format; ++column) {
        const auto width = static_cast<UInt16>(widths[column - 1]);
        if (list->GetColWidth(column) == width) continue;
        header->SetColWidth(width, column);
        list->SetColWidth(width, column, column);
    }
    return true;
}

// Walks each header from its left edge, adding up the column widths. With a frame starting at 10
// and a first column of 60, the first two boxes go to 12 and 72.
void CListPanelView::AlignSortButtons() {
    const struct {
        CTableHeader* header;
        PaneIDT first;
    } sides[] = {{m_outputHeader, m_traits.connectionFirst},
                 {m_peerHeader, m_traits.connectionFirst + static_cast<PaneIDT>(m_traits.columns)},
                 {m_inputHeader, m_traits.inputFirst}};
    for (const auto& side : sides) {
        SPoint32 at;
        side.header->GetFrameLocation(at);
        SInt32 left = at.h + kSortBoxInset;
        for (UInt32 column = 1; column <= m_traits.columns; ++column) {
            if (LPane* button = FindPaneByID(side.first + static_cast<PaneIDT>(column) - 1)) {
                SPoint32 now;
                button->GetFrameLocation(now);
                if (now.h != left) button->MoveBy(left - now.h, 0, true);
            }
            // Added even when a column has no button, so that the later boxes keep their places.
            left += side.header->GetColWidth(column);
        }
    }
}

CListAudioView::CListAudioView(LStream* stream) : CListPanelView(stream, AudioTraits()) {}

CPlugItem* CListAudioView::MakeItem(CTarnBasePlug* plug) { return new CAudioPlugItem(plug); }

CListMIDIView::CListMIDIView(LStream* stream) : CListPanelView(stream, MIDITraits()) {}

// A null plug, as in the peer row of an unconnected output, stays null through the cast and gives
// a row of dashes.
CPlugItem* CListMIDIView::MakeItem(CTarnBasePlug* plug) {
    return new CMIDIPlugItem(dynamic_cast<CTarnMIDIPlug*>(plug));
}
