/*
 * Fills two lists with a device's connected plugs, one for its outputs and one for its inputs, and
 * rebuilds a list's rows whenever its sorting or the shown side changes. Control and header
 * messages arrive at ListenToMessage, which copies column widths, switches between audio and MIDI,
 * or leads to SortList. SortList asks the node manager for the plugs, orders them by the buttons'
 * state and passes them to UpdateList. The nodes and the manager are set after creation, and until
 * a manager and a node for the shown side exist the lists are not filled. Setting a node does not
 * refill them; RefreshContents does.
 */
#include "CConnectedPlugListWindow.h"

#include <algorithm>

#include "CNodeAdapter.h"
#include "CNodeManager.h"
#include "CPlugItem.h"
#include "CRowSelectors.h"
#include "CTableHeader.h"
#include "Characters.h"
#include "LControl.h"
#include "LException.h"
#include "LKeyScrollAttachment.h"
#include "LTableGeometry.h"
#include "ListSortOrders.h"
#include "PatchbayResourceIds.h"
#include "Script.h"
#include "TarnAudioNode.h"
#include "TarnMIDINode.h"
#include "TarnNodeList.h"
#include "TarnPaneText.h"
#include "TarnText.h"
#include "UReanimator.h"
#include "URegistrar.h"

namespace {

// A missing pane of the layout.
constexpr ExceptionCode kNilPointer = FOUR_CHAR_CODE("nilP");
// Rows of the lists.
constexpr UInt16 kRowHeight = 16;
// The node list of the computer's own node, whose nickname is not the user's.
constexpr std::uint32_t kComputerNodeList = 0;
// A title longer than this many characters is cut, its name to the room that leaves the ellipsis, and no title
// has more characters than a window's title holds.
constexpr std::size_t kTitleLimit = 256;
// Leaves room for three dots: 252 and 3 make 255, the most that the length byte of a Str255 can
// count.
constexpr std::size_t kCutTitle = 252;
constexpr std::size_t kTitleCharacters = 255;

// Used both to create the window and to link its controls, so that the two refer to the same
// layout. It takes the English set whatever the language in use.
ResIDT LayoutID() { return static_cast<ResIDT>(PatchbayResourceIdsFor(langEnglish).GET_CONNECTED_PLUG_ID); }

// A pane that is absent and one of the wrong class both give null from the cast, and both throw.
// The layout's faults thus show at creation and not at a later use of a null member.
template <class T>
T* Required(LView* view, PaneIDT id) {
    auto* pane = dynamic_cast<T*>(view->FindPaneByID(id));
    if (pane == nullptr) {
        throw LException(kNilPointer, "connected-plug list: pane " + std::to_string(id) + " is missing");
    }
    return pane;
}

// Building a string from a null pointer is undefined, so null is turned into an empty text, which
// SetTitle then treats as no nickname.
std::string Text(const char* text) { return text != nullptr ? std::string(text) : std::string(); }

}  // namespace

// Measured by the same routine as the plug rows, so both kinds of row fit a column by one rule.
SInt16 CEditItem::SuitableColSize(const STableCell& cell, SOutlineDrawContents& contents, SInt16 minimum) {
    return CPlugItem::FitCellWidth(*this, cell, contents, minimum);
}

CConnectedPlugListWindow::CConnectedPlugListWindow(LStream* stream) : LWindow(stream) {}

// Sent from the destructor's body, while the members and base classes still exist. The parameter
// is a pointer to this very class turned into void*, so a listener must cast it back to this class
// and not to one of its several bases.
CConnectedPlugListWindow::~CConnectedPlugListWindow() { BroadcastMessage(msg_Closed, this); }

LWindow* CConnectedPlugListWindow::CreateWindow(LCommander* super) { return LWindow::CreateWindow(LayoutID(), super); }

void CConnectedPlugListWindow::FinishCreateSelf() {
    LWindow::FinishCreateSelf();
    // Both selectors start disabled; SetAudioNode and SetMIDINode enable the one whose node is
    // given.
    for (PaneIDT id : {kAudioSelector, kMIDISelector}) {
        if (auto* control = dynamic_cast<LControl*>(FindPaneByID(id))) {
            control->AddListener(this);
            control->Disable();
        }
    }
    // Takes the layout's initial setting, audio unless the MIDI selector alone reads 1 on this
    // test, so that SideSelectorChanged knows which one was on before.
    m_selector = ValueOf(kMIDISelector) == 1 ? kMIDISelector : kAudioSelector;
    m_outHeader = Required<CTableHeader>(this, kOutHeader);
    m_outHeader->SetDoubleClickMessage(msg_OutDivider);
    m_outHeader->SetWidthMessage(msg_OutColumnsResized);
    m_outHeader->AddListener(this);
    m_inHeader = Required<CTableHeader>(this, kInHeader);
    m_inHeader->SetDoubleClickMessage(msg_InDivider);
    m_inHeader->SetWidthMessage(msg_InColumnsResized);
    m_inHeader->AddListener(this);
    m_outList = Required<CConnectedPlugListView>(this, kOutList);
    m_inList = Required<CConnectedPlugListView>(this, kInList);
    // A Pascal string: title[0] is its length and the text starts at title + 1. The layout's title
    // is kept as a base, so SetTitle can build each title afresh instead of adding to the previous
    // one.
    Str255 title = {0};
    GetDescriptor(title);
    m_baseTitle = TarnUTF8OfMacRoman(std::string(reinterpret_cast<const char*>(title + 1), title[0])) + " : ";
    CreateListView(m_inList, m_inHeader);
    CreateListView(m_outList, m_outHeader);
    // Done after the headers, lists and columns are in place, since messages from the linked
    // controls lead to code that uses them.
    UReanimator::LinkListenerToControls(this, this, LayoutID());
}

// Gives a list as many columns as its header and the same widths. The columns have to be inserted
// before their widths are set, and both classes number them from 1.
void CConnectedPlugListWindow::CreateListView(CConnectedPlugListView* list, CTableHeader* header) {
    list->RemoveAllItems(false);
    list->RemoveAllCols(false);
    // This geometry keeps a width for each column. They start at 0 and get their real values from
    // the header below.
    list->SetTableGeometry(new LTableMultiGeometry(list, 0, kRowHeight));
    list->SetTableSelector(new COutlineSingleRowSelector(list));
    list->AddAttachment(new LKeyScrollAttachment(list));
    const UInt16 columns = header->GetNumColumns();
    list->InsertCols(columns, 0);
    for (UInt16 column = 1; column <= columns; ++column) {
        list->SetColWidth(header->GetColWidth(column), column, column);
    }
}

// A pane missing from the layout reads as 0, that is, as a button that is off.
SInt32 CConnectedPlugListWindow::ValueOf(PaneIDT control) {
    const LPane* pane = FindPaneByID(control);
    return pane != nullptr ? pane->GetValue() : 0;
}

// With null the window turns to the MIDI side, whether or not that side has a node. The GUID keeps
// its last value then, so the device can still be identified after its nodes are gone.
void CConnectedPlugListWindow::SetAudioNode(CTarnAudioNode* node) {
    m_audioNode = node;
    if (node != nullptr) m_deviceGuid = TarnDeviceGuidOf(node);
    if (auto* audio = dynamic_cast<LControl*>(FindPaneByID(kAudioSelector))) {
        node != nullptr ? audio->Enable() : audio->Disable();
    }
    if (node == nullptr) {
        ShowSelector(kMIDISelector);
        m_isAudio = false;
    }
}

// The mirror of SetAudioNode. If both are set to null, the later call decides the side: after this
// one, audio.
void CConnectedPlugListWindow::SetMIDINode(CTarnMIDINode* node) {
    m_midiNode = node;
    if (node != nullptr) m_deviceGuid = TarnDeviceGuidOf(node);
    if (auto* midi = dynamic_cast<LControl*>(FindPaneByID(kMIDISelector))) {
        node != nullptr ? midi->Enable() : midi->Disable();
    }
    if (node == nullptr) {
        ShowSelector(kAudioSelector);
        m_isAudio = true;
    }
}

void CConnectedPlugListWindow::ShowSelector(PaneIDT selector) {
    // Set without listening: the window decides the side itself here.
    StopListening();
    // With listening on, each SetValue could return as msg_SideSelected and start
    // SideSelectorChanged in the middle of the change.
    for (PaneIDT id : {kAudioSelector, kMIDISelector}) {
        if (LPane* control = FindPaneByID(id)) control->SetValue(id == selector ? 1 : 0);
    }
    StartListening();
    m_selector = selector;
}

void CConnectedPlugListWindow::SetNodeManager(CNodeManager* manager) {
    m_nodeManager = manager;
    SetTitle();
}

// Listening stays on here, unlike in ShowSelector, so a changed value can come back as
// msg_SideSelected, which turns the other selector off and refills the lists.
void CConnectedPlugListWindow::SetAudioFlag(bool audio) {
    m_isAudio = audio;
    if (auto* control = dynamic_cast<LControl*>(FindPaneByID(audio ? kAudioSelector : kMIDISelector))) {
        control->SetValue(1);
    }
}

// The cast gives both branches a common type, as the two node classes do not convert to each
// other. The result is null when the shown side has no node.
CTarnBaseNode* CConnectedPlugListWindow::ShownNode() const {
    return m_isAudio ? static_cast<CTarnBaseNode*>(m_audioNode) : m_midiNode;
}

void CConnectedPlugListWindow::RefreshContents() {
    if (m_nodeManager == nullptr || ShownNode() == nullptr) {
        return;
    }
    OutListSort();
    InpListSort();
}

// Prefers the nickname and falls back to the module name when it is empty or the device is the
// computer itself. With no node, the title is the base alone.
void CConnectedPlugListWindow::SetTitle() {
    std::string name;
    if (const CTarnBaseNode* node = ShownNode()) {
        name = Text(node->GetNickname());
        const CTarnNodeList* device = node->GetOwner();
        if (name.empty() || (device != nullptr && device->GetElementType() == kComputerNodeList)) {
            name = Text(node->GetModuleName());
        }
    }
    // Lengths are counted in characters, not bytes, since the UTF-8 text may use several bytes for
    // one character.
    const std::size_t base = platform::CharacterCount(m_baseTitle);
    // With a base of 20 and a name of 300 the total is 320, so the name is cut to 232 and the dots
    // bring the title to 255. A total of exactly 256 gets no dots and just loses its last
    // character below.
    if (base + platform::CharacterCount(name) > kTitleLimit) {
        // The minimum keeps the unsigned subtraction from wrapping round when the base alone
        // exceeds 252; the name is then cut to nothing.
        name = platform::FirstCharacters(name, kCutTitle - std::min(kCutTitle, base)) + "...";
    }
    TarnSetPaneText(*this, platform::FirstCharacters(m_baseTitle + name, kTitleCharacters));
}

void CConnectedPlugListWindow::ListenToMessage(MessageT message, void* param) {
    switch (message) {
        case msg_OutColumnsResized:
            ChangeColSize(m_outHeader, m_outList);
            return;
        case msg_InColumnsResized:
            ChangeColSize(m_inHeader, m_inList);
            return;
        case msg_OutDivider:
            // The divider messages point to a column number; without one there is nothing to fit.
            if (param != nullptr) SuitableCol(*static_cast<UInt32*>(param), m_outHeader, m_outList);
            return;
        case msg_InDivider:
            if (param != nullptr) SuitableCol(*static_cast<UInt32*>(param), m_inHeader, m_inList);
            return;
        case msg_SideSelected:
            // The parameter points to the control's new value, and null counts as turned off. The
            // title follows because each side has its own node.
            SideSelectorChanged(param != nullptr && *static_cast<SInt32*>(param) == 1);
            SetTitle();
            return;
        case msg_OutDirection:
            ToggleDirection(m_outSortOrder, kOutForward, kOutReversed);
            OutListSort();
            return;
        case msg_InDirection:
            ToggleDirection(m_inSortOrder, kInForward, kInReversed);
            InpListSort();
            return;
        // The sort buttons send their pane IDs as messages, which is why SortButtonChanged can
        // turn the message back into a pane ID.
        case kOutSortDevice:
        case kOutSortPlug:
            SortButtonChanged(message, kOutSortDevice, kOutSortPlug, kOutForward, kOutReversed, true);
            return;
        case kInSortDevice:
        case kInSortPlug:
            SortButtonChanged(message, kInSortDevice, kInSortPlug, kInForward, kInReversed, false);
            return;
        default:
            return;
    }
}

void CConnectedPlugListWindow::SideSelectorChanged(bool turnedOn) {
    // The two selectors are exclusive: the one that came on is the one that was not on before.
    if (!turnedOn) {
        // The shown side's selector cannot be turned off by itself.
        if (ValueOf(kAudioSelector) != 1 && ValueOf(kMIDISelector) != 1) ShowSelector(m_selector);
        return;
    }
    // With audio shown and MIDI just clicked, both read 1 for a moment. Testing the side not
    // recorded in m_selector finds the new one; if it is off, the shown side stays.
    const PaneIDT other = m_selector == kAudioSelector ? kMIDISelector : kAudioSelector;
    const PaneIDT chosen = ValueOf(other) == 1 ? other : m_selector;
    ShowSelector(chosen);
    m_isAudio = chosen == kAudioSelector;
    RefreshContents();
}

// True means forward. From the initial true, the first click makes it false, hides the forward
// pane and shows the reversed one. The caller sorts afterwards, with the new value.
void CConnectedPlugListWindow::ToggleDirection(bool& order, PaneIDT forward, PaneIDT reversed) {
    order = !order;
    if (order) {
        ChangeSortCursor(reversed, forward);
    } else {
        ChangeSortCursor(forward, reversed);
    }
}

void CConnectedPlugListWindow::SortButtonChanged(MessageT message, PaneIDT first, PaneIDT last, PaneIDT forward,
                                                 PaneIDT reversed, bool outputs) {
    // FakeStickyControl sets the sibling buttons to 0, and their messages can come back here.
    // Without this return, each would sort the list again and disable the direction panes.
    if (m_inFakeSticky) {
        return;
    }
    const bool on = ValueOf(static_cast<PaneIDT>(message)) == 1;
    if (on) {
        FakeStickyControl(static_cast<PaneIDT>(message), first, last);
    }
    // Runs after the siblings are off, because SortList reads the buttons. If this button was
    // turned off, the list returns to the node manager's order, where direction has no effect, so
    // the direction panes are disabled.
    SortList(outputs);
    for (PaneIDT id : {forward, reversed}) {
        if (LPane* pane = FindPaneByID(id)) {
            on ? pane->Enable() : pane->Disable();
        }
    }
}

void CConnectedPlugListWindow::ChangeSortCursor(PaneIDT hideID, PaneIDT showID) {
    if (LPane* pane = FindPaneByID(hideID)) pane->Hide();
    if (LPane* pane = FindPaneByID(showID)) pane->Show();
}

// Makes a group of buttons exclusive by clearing all but one. It walks the IDs from first to last,
// so a group's IDs must be consecutive, as 600 and 601 are.
void CConnectedPlugListWindow::FakeStickyControl(PaneIDT except, PaneIDT first, PaneIDT last) {
    m_inFakeSticky = true;
    for (PaneIDT id = first; id <= last; ++id) {
        if (id == except) continue;
        if (LPane* pane = FindPaneByID(id)) pane->SetValue(0);
    }
    m_inFakeSticky = false;
}

// The header is the source and the list follows. Columns that already match are left alone.
void CConnectedPlugListWindow::ChangeColSize(CTableHeader* header, CConnectedPlugListView* list) {
    const UInt16 columns = header->GetNumColumns();
    for (UInt16 column = 1; column <= columns; ++column) {
        const UInt16 width = header->GetColWidth(column);
        if (list->GetColWidth(column) != width) {
            list->SetColWidth(width, column, column);
        }
    }
}

// The opposite route to ChangeColSize: the width comes from the list's texts and goes to both.
// Column 0 and columns past the header's last are ignored.
void CConnectedPlugListWindow::SuitableCol(UInt32 column, CTableHeader* header, CConnectedPlugListView* list) {
    if (column == 0 || column > header->GetNumColumns()) {
        return;
    }
    const auto width = static_cast<UInt16>(list->CalcFitSize(column));
    // Setting the header can send its own width message, which copies the same width to the list,
    // so the line below then changes nothing.
    header->SetColWidth(width, column);
    list->SetColWidth(width, column, column);
}

void CConnectedPlugListWindow::OutListSort() { SortList(true); }

void CConnectedPlugListWindow::InpListSort() { SortList(false); }

void CConnectedPlugListWindow::SortList(bool outputs) {
    CTarnBaseNode* node = ShownNode();
    // Checked here as well as in RefreshContents, because the sort and direction buttons come
    // straight to this method. The rows stay as they are.
    if (m_nodeManager == nullptr || node == nullptr) {
        return;
    }
    std::vector<CTarnBasePlug*> plugs;
    if (outputs) {
        m_nodeManager->GetConnectedOutputPlugList(node, m_isAudio, plugs);
    } else {
        m_nodeManager->GetConnectedInputPlugList(node, m_isAudio, plugs);
    }
    const bool byDevice = ValueOf(outputs ? kOutSortDevice : kInSortDevice) == 1;
    const bool byPlug = ValueOf(outputs ? kOutSortPlug : kInSortPlug) == 1;
    if (byDevice || byPlug) {
        if (byDevice) {
            // The audio and MIDI sides need different comparisons to find a plug's device name.
            std::stable_sort(plugs.begin(), plugs.end(), m_isAudio ? CompAudioModuleNickname : CompMIDIModuleNickname);
        }
        if (byPlug) {
            // Were both buttons on, this sort would decide, and being stable it would keep plugs
            // of equal name in device order.
            std::stable_sort(plugs.begin(), plugs.end(), ComparePlugNickname);
        }
        // Reversing the finished order also reverses equal entries: A1, A2, B1 sorted by device
        // becomes B1, A2, A1.
        if (!(outputs ? m_outSortOrder : m_inSortOrder)) {
            std::reverse(plugs.begin(), plugs.end());
        }
    }
    UpdateList(plugs, outputs ? m_outList : m_inList);
}

// Replaces all rows but keeps the selection on the same plug, wherever it lands. The old plug's
// pointer is just compared with the new ones, not followed, so it need not be alive any more.
void CConnectedPlugListWindow::UpdateList(std::vector<CTarnBasePlug*>& plugs, CConnectedPlugListView* list) {
    CTarnBasePlug* selected = nullptr;
    TableIndexT column = 0;
    const STableCell first = list->GetFirstSelectedCell();
    if (!first.IsNullCell()) {
        if (const auto* item = dynamic_cast<const CPlugItem*>(list->FindItemForRow(first.row))) {
            selected = item->GetPlug();
            column = first.col;
        }
    }
    // Works on a copy of the item list, since removing items changes the list's own, and goes from
    // the last row to the first.
    const std::vector<LOutlineItem*> items = list->GetFirstLevelItems();
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        list->RemoveItem(*it, true, true);
    }
    // With neither a parent nor an item to follow, each row goes in at the top. Inserting C, B, A
    // therefore gives A, B, C, in step with the vector.
    for (auto it = plugs.rbegin(); it != plugs.rend(); ++it) {
        auto* item = new CConnectionListItem(*it, m_isAudio);
        item->SetNodeManager(m_nodeManager);
        list->InsertItem(item, nullptr, nullptr, true, true);
    }
    if (selected == nullptr) {
        return;
    }
    // Row 1 is plugs[0]. If the plug is no longer connected, no row matches and nothing is
    // selected.
    for (TableIndexT row = 1; row <= plugs.size(); ++row) {
        if (plugs[row - 1] == selected) {
            list->SelectCell(STableCell(row, column));
        }
    }
}

// Must run before CreateWindow, because the reanimator builds the window and its lists from the
// layout by looking up their class IDs.
void RegisterConnectionListWindowClass() {
    URegistrar::RegisterClass(CConnectedPlugListWindow::class_ID,
                              &TRegistrar<CConnectedPlugListWindow>::CreateFromStream);
    URegistrar::RegisterClass(CConnectedPlugListView::class_ID, &TRegistrar<CConnectedPlugListView>::CreateFromStream);
}
