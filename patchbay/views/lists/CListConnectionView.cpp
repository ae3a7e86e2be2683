/*
 * Turns header, list and button messages into column widths, matching selections, button states
 * and posted commands. FinishCreateSelf finds the panes and wires them to ListenToMessage, which
 * handles all later events except keys. Row r of the output list and row r of the peer list stand
 * for the same connection, so selecting or unselecting in one is repeated in the other, with
 * m_inSelectionSync stopping the echo. Records are matched to rows by position: row r belongs to
 * index r - 1. Hide and Show save and restore the keyboard target around the time the panel is
 * hidden.
 */
#include "CListConnectionView.h"

#include <string>

#include "CChainedScrollViewes.h"
#include "CCustomList.h"
#include "CPlugItem.h"
#include "CRowSelectors.h"
#include "CTableHeader.h"
#include "LControl.h"
#include "LException.h"
#include "LKeyScrollAttachment.h"
#include "LOutlineKeySelector.h"
#include "LTabGroup.h"
#include "LTableGeometry.h"
#include "LTableSelector.h"
#include "RoutaCommandRecords.h"
#include "TarnAudioNode.h"
#include "TarnMIDINode.h"
#include "TarnPlug.h"

namespace {

constexpr ExceptionCode kNilPointer = FOUR_CHAR_CODE("nilP");

// Null means either that the pane is absent or that it has another type.
template <class T>
T* Find(LView* view, PaneIDT id) {
    return dynamic_cast<T*>(view->FindPaneByID(id));
}

// For panes the panel cannot work without: a layout that lacks one, or has another type under its
// ID, fails here with the ID in the message instead of on a null pointer later.
template <class T>
T* Required(LView* view, PaneIDT id) {
    T* pane = Find<T>(view, id);
    if (pane == nullptr) throw LException(kNilPointer, "list panel: pane " + std::to_string(id) + " is missing");
    return pane;
}

}  // namespace

CListConnectionView::CListConnectionView(LStream* stream)
    : CConnectionView(stream),
      m_inputRecords(new std::vector<CBasePlugInfo>),
      m_connectionRecords(new std::vector<CBasePlugInfo>) {}

CListConnectionView::~CListConnectionView() {
    // Goes while the lists it listens to still exist; they are subpanes and are destroyed with the
    // view's base class. The node manager and node list are not owned and stay untouched.
    delete m_chainedScroller;
    delete m_inputRecords;
    delete m_connectionRecords;
}

void CListConnectionView::FinishCreateSelf() {
    m_outputHeader = Required<CTableHeader>(this, kOutputHeader);
    m_peerHeader = Required<CTableHeader>(this, kPeerHeader);
    m_inputHeader = Required<CTableHeader>(this, kInputHeader);
    m_outputList = Required<CCustomList>(this, kOutputList);
    m_peerList = Required<CCustomList>(this, kPeerList);
    m_inputList = Required<CCustomList>(this, kInputList);
    // Each header gets two messages: one for a double click on a divider, which fits a column, and
    // one for a changed width, which is copied to the list.
    const struct {
        CTableHeader* header;
        MessageT divider;
        MessageT resized;
    } headers[] = {{m_outputHeader, msg_OutputDivider, msg_OutputResized},
                   {m_peerHeader, msg_PeerDivider, msg_PeerResized},
                   {m_inputHeader, msg_InputDivider, msg_InputResized}};
    for (const auto& h : headers) {
        h.header->SetDoubleClickMessage(h.divider);
        h.header->SetWidthMessage(h.resized);
        h.header->AddListener(this);
    }
    m_outputList->SetSelectionChangedMessage(msg_OutputSelection);
    m_outputList->SetRowUnselectedMessage(msg_OutputUnselected);
    m_outputList->SetScrolledMessage(CChainedScrollViewes::msg_ChainedScroll);
    m_peerList->SetSelectionChangedMessage(msg_PeerSelection);
    m_peerList->SetRowUnselectedMessage(msg_PeerUnselected);
    m_peerList->SetScrolledMessage(CChainedScrollViewes::msg_ChainedScroll);
    // The inputs stand for themselves and are not paired row by row with another list, so they get
    // no unselected or scrolled message.
    m_inputList->SetSelectionChangedMessage(msg_InputSelection);
    for (CCustomList* list : {m_outputList, m_peerList, m_inputList}) {
        list->AddListener(this);
    }
    // The buttons are optional, unlike the lists: a layout without them still works, and the
    // methods that use them accept a missing pane.
    for (PaneIDT id : {kConnectButton, kDisconnectButton}) {
        if (auto* control = Find<LControl>(this, id)) control->AddListener(this);
    }
    // The peer half only follows the output half: it never takes the keyboard or a click.
    m_peerList->SetNoFocusState(true);
    m_chainedScroller = new CChainedScrollViewes;
    m_outputList->AddListener(m_chainedScroller);
    m_peerList->AddListener(m_chainedScroller);
    // Both halves are chained, so scrolling one vertically can carry the other along and keep the
    // two parts of a connection side by side.
    m_chainedScroller->AddChainedView(m_outputList);
    m_chainedScroller->AddChainedView(m_peerList);
    InitListView(m_outputList, m_outputHeader);
    InitListView(m_peerList, m_peerHeader);
    InitListView(m_inputList, m_inputHeader);
    // Gives the outputs the keyboard at the first Show, unless a Hide has recorded another target
    // before it.
    m_savedTarget = m_outputList;
    // Tab moves the keyboard between the outputs' list and the inputs' list (the peer half takes none), as it moves
    // between the boxes of a graphic panel: a tab group between the panel and its former super commander.
    SetSuperCommander(new LTabGroup(GetSuperCommander()));
}

// Needs m_inputList to be set already, since that pointer decides the selector. Columns must be
// inserted before their widths are set: they start at width 0 and take the header's widths in the
// last loop.
void CListConnectionView::InitListView(CCustomList* list, CTableHeader* header) {
    const UInt16 columns = header->GetNumColumns();
    list->SetTableGeometry(new LTableMultiGeometry(list, 0, 16));
    list->InsertCols(columns, 0);
    list->AddAttachment(new LOutlineKeySelector(list, static_cast<MessageT>(-2)));
    list->AddAttachment(new LKeyScrollAttachment(list));
    if (list == m_inputList) {
        // One input at a time can be selected, while the connection halves allow several rows, so
        // that several connections can be cut together.
        list->SetTableSelector(new COutlineSingleRowSelector(list));
    } else {
        list->SetTableSelector(new LOutlineRowSelector(list));
    }
    for (UInt16 column = 1; column <= columns; ++column) {
        list->SetColWidth(header->GetColWidth(column), column, column);
    }
}

// Answers for the list that holds the keyboard, using its first selected row. The result is null
// when the target is no list, nothing is selected, or the row has neither an audio nor a MIDI
// plug.
CTarnBaseNode* CListConnectionView::GetCurrentNode() {
    auto* list = dynamic_cast<CCustomList*>(LCommander::GetTarget());
    if (list == nullptr) return nullptr;
    const STableCell first = list->GetFirstSelectedCell();
    if (first.row == 0) return nullptr;
    CTarnBasePlug* plug = RowPlug(list, first.row);
    if (auto* audio = dynamic_cast<CTarnAudioPlug*>(plug)) return audio->GetOwner();
    if (auto* midi = dynamic_cast<CTarnMIDIPlug*>(plug)) return midi->GetOwner();
    return nullptr;
}

CTarnBasePlug* CListConnectionView::RowPlug(CCustomList* list, TableIndexT row) {
    const auto* item = dynamic_cast<const CPlugItem*>(list->FindItemForRow(row));
    return item != nullptr ? item->GetPlug() : nullptr;
}

std::vector<TableIndexT> CListConnectionView::SelectedRows(CCustomList* list) {
    std::vector<TableIndexT> rows;
    STableCell cell = list->GetFirstSelectedCell();
    if (cell.row == 0) return rows;
    rows.push_back(cell.row);
    while (list->GetNextSelectedCell(cell)) {
        // Selected cells arrive row by row, so comparing with the last stored row removes the
        // duplicates: cells (2,1), (2,2), (5,1) give rows 2 and 5.
        if (cell.row != rows.back()) rows.push_back(cell.row);
    }
    return rows;
}

void CListConnectionView::ChangeColSize(CTableHeader* header, CCustomList* list) {
    const UInt16 columns = header->GetNumColumns();
    for (UInt16 column = 1; column <= columns; ++column) {
        const UInt16 width = header->GetColWidth(column);
        // Columns that already match are left alone: with header widths 80 and 64 against list
        // widths 80 and 50, only column 2 is set.
        if (list->GetColWidth(column) != width) list->SetColWidth(width, column, column);
    }
}

void CListConnectionView::SetInvalidPlugs(CCustomList* list) {
    // Cell (0, 0) lies before the table, so the first step reaches the first cell. A row is met
    // once per column; clearing its plug again changes nothing.
    STableCell cell(0, 0);
    while (list->GetNextCell(cell)) {
        if (auto* item = dynamic_cast<CPlugItem*>(list->FindItemForRow(cell.row))) item->SetPlug(nullptr);
    }
}

void CListConnectionView::SuitableCol(UInt32 column, CTableHeader* header, CCustomList* list, SInt16 minimum) {
    // Columns count from 1, so 0 and anything past the header's last column are ignored. Otherwise
    // header and list get the same fitted width, which keeps dividers and cells aligned.
    if (column == 0 || column > header->GetNumColumns()) return;
    const auto width = static_cast<UInt16>(list->CalcFitSize(static_cast<TableIndexT>(column), minimum));
    header->SetColWidth(width, column);
    list->SetColWidth(width, static_cast<TableIndexT>(column), static_cast<TableIndexT>(column));
}

void CListConnectionView::EnableButton(PaneIDT button, bool enable) {
    if (LPane* pane = FindPaneByID(button)) enable ? pane->Enable() : pane->Disable();
}

// A missing button counts as disabled, which also switches off the matching key in HandleKeyPress.
bool CListConnectionView::ButtonEnabled(PaneIDT button) {
    const LPane* pane = FindPaneByID(button);
    return pane != nullptr && pane->IsEnabled();
}

// Connect needs plugs of different nodes with the same interface. The interface is not compared
// when the nodes already rule the connection out.
void CListConnectionView::ConnectRule() {
    if (SelectedSameNode()) {
        EnableButton(kConnectButton, false);
    } else {
        EnableButton(kConnectButton, SelectedSameInterface());
    }
}

// The type behind param depends on the message: a UInt32 column for the dividers, an SInt16 header
// number for msg_ColumnsChanged, a TableIndexT row for the unselected messages. A sender must pass
// exactly that type.
void CListConnectionView::ListenToMessage(MessageT message, void* param) {
    switch (message) {
        case msg_OutputResized: ChangeColSize(m_outputHeader, m_outputList); return;
        case msg_PeerResized: ChangeColSize(m_peerHeader, m_peerList); return;
        case msg_InputResized: ChangeColSize(m_inputHeader, m_inputList); return;
        case msg_OutputDivider:
            if (param) SuitableCol(*static_cast<UInt32*>(param), m_outputHeader, m_outputList, kNarrowestFittedColumn);
            return;
        case msg_PeerDivider:
            if (param) SuitableCol(*static_cast<UInt32*>(param), m_peerHeader, m_peerList, kNarrowestFittedColumn);
            return;
        case msg_InputDivider:
            if (param) SuitableCol(*static_cast<UInt32*>(param), m_inputHeader, m_inputList, kNarrowestFittedColumn);
            return;
        case msg_ColumnsChanged: {
            if (param == nullptr) return;
            switch (*static_cast<SInt16*>(param)) {
                case 1: ChangeColSize(m_outputHeader, m_outputList); break;
                case 2: ChangeColSize(m_peerHeader, m_peerList); break;
                case 3: ChangeColSize(m_inputHeader, m_inputList); break;
                default: break;
            }
            return;
        }
        case msg_Connect: ConnectedInList(); return;
        case msg_Disconnect: DisConnectedInList(); return;
        case msg_OutputSelection: {
            const STableCell first = m_outputList->GetFirstSelectedCell();
            if (first.row != 0) {
                // Repeating the selection can make the peer list send its own selection message.
                // That nested call finds the flag set and does not copy back, but still updates
                // the Disconnect button.
                if (!m_inSelectionSync) SameSelectedRows(m_outputList, m_peerList, first);
                m_outputSelected = true;
                // Runs whether or not an input is selected, so the subclass's two tests must cope
                // with an empty input selection.
                ConnectRule();
            } else {
                if (!m_inSelectionSync) SameUnselectedRows(m_peerList);
                m_outputSelected = false;
                EnableButton(kConnectButton, false);
            }
            return;
        }
        case msg_InputSelection:
            m_inputSelected = m_inputList->GetFirstSelectedCell().row != 0;
            if (m_inputSelected && m_outputSelected) {
                ConnectRule();
            } else {
                EnableButton(kConnectButton, false);
            }
            return;
        case msg_PeerSelection: {
            const STableCell first = m_peerList->GetFirstSelectedCell();
            if (first.row != 0) {
                if (!m_inSelectionSync) SameSelectedRows(m_peerList, m_outputList, first);
                // A selected row is not enough: an output without connections has no input plug in
                // the peer half, and there is nothing to disconnect.
                EnableButton(kDisconnectButton, IsDisconnectButton());
            } else {
                if (!m_inSelectionSync) SameUnselectedRows(m_outputList);
                EnableButton(kDisconnectButton, false);
            }
            return;
        }
        case msg_OutputUnselected:
            // Not guarded by the sync flag. The exchange ends because SameUnselectedRow acts only
            // on a row that is still selected.
            if (param) SameUnselectedRow(m_peerList, *static_cast<TableIndexT*>(param));
            return;
        case msg_PeerUnselected:
            if (param) SameUnselectedRow(m_outputList, *static_cast<TableIndexT*>(param));
            return;
        default: return;
    }
}

// The cell passed in must be a selected cell of the source list, because the loop handles it
// before asking for the next. Selection is only added here; rows dropped from the source are
// removed through the unselected messages.
void CListConnectionView::SameSelectedRows(CCustomList* from, CCustomList* to, STableCell cell) {
    m_inSelectionSync = true;
    LTableSelector* selector = to->GetTableSelector();
    do {
        if (!selector->CellIsSelected(cell)) selector->SelectCell(cell);
    } while (from->GetNextSelectedCell(cell));
    m_inSelectionSync = false;
}

void CListConnectionView::SameUnselectedRows(CCustomList* list) {
    // Without the flag, the cleared list's selection message would make ListenToMessage clear the
    // other list in turn.
    m_inSelectionSync = true;
    list->GetTableSelector()->UnselectAllCells();
    m_inSelectionSync = false;
}

void CListConnectionView::SameUnselectedRow(CCustomList* list, TableIndexT row) {
    // Column 1 stands for the whole row, as both halves use row selectors. The selector is called
    // directly because the list's own UnselectCell would broadcast the row back.
    const STableCell cell(row, 1);
    if (list->GetTableSelector()->CellIsSelected(cell)) list->GetTableSelector()->UnselectCell(cell);
}

bool CListConnectionView::IsDisconnectButton() {
    for (TableIndexT row : SelectedRows(m_peerList)) {
        if (RowPlug(m_peerList, row) != nullptr) return true;
    }
    return false;
}

// Reads all records from the rows before posting any command, so a rebuild of the lists in
// response cannot shift the rows still to be read. Rows go bottom to top: 2, 5, 7 are posted as 7,
// 5, 2. Rows without an input plug are skipped, the same test that enables the button.
void CListConnectionView::DisConnectedInList() {
    const std::vector<TableIndexT> rows = SelectedRows(m_peerList);
    std::vector<SDisconnectParams> records;
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        CTarnBasePlug* input = RowPlug(m_peerList, *it);
        if (input == nullptr) continue;
        SDisconnectParams record;
        // With byPlugs set, the two fields below carry plug pointers; the output comes from the
        // same row number in the other half.
        record.byPlugs = 1;
        record.outputOrPair = reinterpret_cast<std::uintptr_t>(RowPlug(m_outputList, *it));
        record.inputOrCable = reinterpret_cast<std::uintptr_t>(input);
        records.push_back(record);
    }
    for (SDisconnectParams& record : records) PostCommand(FOUR_CHAR_CODE("DCon"), &record);
    if (IsVisible()) Refresh();
}

bool CListConnectionView::HandleKeyPress(const EventRecord& event) {
    // The low byte of a key event's message is the character: 0x08 is Backspace, 0x0D Return and
    // 0x03 Enter. A key acts only while its button is enabled, so it obeys the same rules as a
    // click; otherwise it goes on to LCommander.
    const auto key = static_cast<unsigned char>(event.message & 0xFF);
    if (key == 0x08 && ButtonEnabled(kDisconnectButton)) {
        DisConnectedInList();
        return true;
    }
    if ((key == 0x0D || key == 0x03) && ButtonEnabled(kConnectButton)) {
        ConnectedInList();
        return true;
    }
    return LCommander::HandleKeyPress(event);
}

PaneIDT CListConnectionView::GetSelectedButton(PaneIDT first, PaneIDT last) {
    for (PaneIDT id = first; id <= last; ++id) {
        const LPane* pane = FindPaneByID(id);
        if (pane != nullptr && pane->GetValue() == 1) return id;
    }
    return 0;
}

// Makes separate controls behave like a radio group: with first 1, last 4 and except 3, panes 1, 2
// and 4 are set to 0 and pane 3 keeps its value. The flag is up meanwhile, so code reached through
// SetValue can tell this from a click.
void CListConnectionView::FakeStickyControl(PaneIDT except, PaneIDT first, PaneIDT last) {
    m_inFakeSticky = true;
    for (PaneIDT id = first; id <= last; ++id) {
        if (id == except) continue;
        if (LPane* pane = FindPaneByID(id)) pane->SetValue(0);
    }
    m_inFakeSticky = false;
}

void CListConnectionView::ChangeSortCursor(PaneIDT hidden, PaneIDT shown) {
    if (LPane* pane = FindPaneByID(hidden)) pane->Hide();
    if (LPane* pane = FindPaneByID(shown)) pane->Show();
}

// Must run before the records are rebuilt, while rows and records still agree. Row 3 saves
// records[2]; if only two records exist, the row is left out.
void CListConnectionView::RemSelectedItem(CCustomList* list, const std::vector<CBasePlugInfo>& records,
                                          std::vector<CBasePlugInfo>& saved) {
    saved.clear();
    for (TableIndexT row : SelectedRows(list)) {
        if (row - 1 < records.size()) saved.push_back(records[row - 1]);
    }
}

void CListConnectionView::SetSelectedItem(CCustomList* list, const std::vector<CBasePlugInfo>& records,
                                          const std::vector<CBasePlugInfo>& saved) {
    for (const CBasePlugInfo& wanted : saved) {
        for (std::size_t i = 0; i < records.size(); ++i) {
            // Plugs are compared as pointers and not dereferenced, so a saved plug that is gone
            // simply finds no match. With records {A,0}, {A,1}, {B,-1}, a saved {A,1} selects row
            // 2, while a saved {A,-1} accepts any connection and selects row 1.
            if (records[i].plug == wanted.plug && (wanted.connection == -1 || records[i].connection == wanted.connection)) {
                list->SelectCell(STableCell(static_cast<TableIndexT>(i + 1), 0));
                break;
            }
        }
    }
}

void CListConnectionView::ResizeFrameBy(SInt16 dw, SInt16 dh, bool refresh) {
    const bool visible = IsVisible();
    // This is the override below, so the keyboard target is recorded here and given back by Show
    // once the panes are in place.
    if (visible) Hide();
    LView::ResizeFrameBy(dw, dh, refresh);
    // The areas share the growth by halves. For dw 100 and dh 40, panes 400, 401 and 402 each grow
    // by 50 by 20; 401 also moves right by 50 and 402 down by 20, while the connection scroller
    // grows 20 taller and moves right by the full 100.
    const auto hw = static_cast<SInt16>(dw / 2);
    const auto hh = static_cast<SInt16>(dh / 2);
    if (LPane* pane = FindPaneByID(400)) pane->ResizeFrameBy(hw, hh, refresh);
    if (LPane* pane = FindPaneByID(401)) {
        pane->ResizeFrameBy(hw, hh, refresh);
        pane->MoveBy(hw, 0, refresh);
    }
    if (LPane* pane = FindPaneByID(402)) {
        pane->ResizeFrameBy(hw, hh, refresh);
        pane->MoveBy(0, hh, refresh);
    }
    if (LPane* pane = FindPaneByID(405)) pane->MoveBy(dw, dh, false);
    if (LPane* pane = FindPaneByID(kConnectionScroller)) {
        pane->ResizeFrameBy(0, hh, refresh);
        pane->MoveBy(dw, 0, refresh);
    }
    if (visible) {
        Show();
        Refresh();
    }
}

void CListConnectionView::Hide() {
    // Must come before LView::Hide: a list that is hidden while on duty hands the target to its
    // super commander, and the old target would be lost.
    m_savedTarget = LCommander::GetTarget();
    LView::Hide();
}

void CListConnectionView::Show() {
    LView::Show();
    // Null means that nothing held the keyboard when the panel was hidden. Otherwise the commander
    // must still exist, since only its pointer was kept.
    if (m_savedTarget == nullptr) return;
    if (auto* pane = dynamic_cast<LPane*>(m_savedTarget)) {
        // A target that is also a pane counts as invisible while it takes the keyboard back; its
        // visible state returns at the end of the block.
        StPaneVisibleState hold(pane, triState_Off);
        m_savedTarget->RestoreTarget();
    } else {
        m_savedTarget->RestoreTarget();
    }
}
