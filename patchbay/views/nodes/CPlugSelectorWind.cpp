/*
 * Shows the plugs of one side of a device as a floating table of numbered rows and tells listeners
 * which plugs the user picks. SetNode chooses the device and direction and must run before
 * CreatePlugSelectList, which sizes the window and builds a row per plug; the caller then shows
 * it. Each row's marker keeps its direction and connection state in its user constant, from which
 * the table redraws selection and RefreshList renews cable changes. Clicks come back through
 * ListenToMessage and leave as broadcasts, after which a listener can read the choice with
 * GetSelectedPlugList. Rows and table cells count from 1, plug indexes from 0.
 */
#include "CPlugSelectorWind.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <typeinfo>

#include "CConnection.h"
#include "CNodeAdapter.h"
#include "CNodeView.h"
#include "CaptionContrast.h"
#include "LCaption.h"
#include "LControl.h"
#include "LPicture.h"
#include "LString.h"
#include "LTableSelector.h"
#include "PatchbayResourceIds.h"
#include "PlugSelectorIds.h"
#include "QDColorSpace.h"
#include "QDHighlight.h"
#include "QDPen.h"
#include "QDRegions.h"
#include "QDScreen.h"
#include "QDShapes.h"
#include "QDWindows.h"
#include "Resources.h"
#include "TarnMIDINode.h"
#include "UDrawingState.h"
#include "UReanimator.h"

using namespace plugselector;

namespace {

// Multiplying by 257 repeats an 8-bit component in both bytes, so the whole range is reached: 255
// becomes 65535 and 0x4D becomes 0x4D4D.
RGBColor Colour16(COLORREF c) {
    return RGBColor{static_cast<UInt16>(c.red * 257), static_cast<UInt16>(c.green * 257),
                    static_cast<UInt16>(c.blue * 257)};
}

// Measures the window region through a temporary region that is disposed of here. The structure
// height less the content height gives what the window frame adds.
SInt16 RegionHeight(WindowRef window, WindowRegionCode which) {
    RgnHandle region = NewRgn();
    GetWindowRegion(window, which, region);
    Rect box;
    GetRegionBounds(region, &box);
    DisposeRgn(region);
    return static_cast<SInt16>(box.bottom - box.top);
}

// The marker of a row, its state in the user constant: bit 0 input selector, bit 4 connected.
LPicture* Marker(LPane* row) {
    // A null row passes through the cast as null, so callers test only the result.
    auto* view = dynamic_cast<LView*>(row);
    return view != nullptr ? dynamic_cast<LPicture*>(view->FindPaneByID(kRowMarker)) : nullptr;
}

}  // namespace

// ---- the table ----

CSelectorTable::CSelectorTable(LStream* stream) : CPaneTable(stream) {
    // The markers show the selection, so the table highlights through them.
    SetCustomHilite(true);
}

void CSelectorTable::ClickSelf(const SMouseDownEvent& event) {
    // The plug's number is what a person points at to pick a plug: a click on it selects its row like a click
    // anywhere else on the row. Only a second click on the number (a double click) is the button's, which asks
    // for the plug's attribute dialog.
    LPane* hit = FindDeepSubPaneContaining(event.whereLocal.h, event.whereLocal.v);
    // Returning before the table's own click handling leaves the selection made by the first click
    // as it is.
    if (hit != nullptr && hit->GetPaneID() == kRowNumberButton && IsNumberDoubleClick()) return;
    LTableView::ClickSelf(event);
}

// Both the table and ListenToMessage ask this, so they agree on which click belongs to the button.
// A third quick click counts as well.
bool CSelectorTable::IsNumberDoubleClick() { return LPane::sClickCount >= 2; }

// Selection changes only the picture, never the user constant, so deselecting can restore the
// right look. With input as bit 0 and connected as bit 4, a connected input row holds 17: selected
// it shows the selected input picture, deselected the connected input one. A deselected free row,
// 0 or 1, falls through to the plain picture.
void CSelectorTable::HiliteCellActively(const STableCell& cell, bool hilite) {
    if (cell.row == 0) return;
    LPicture* marker = Marker(GetCellPane(cell));
    if (marker == nullptr) return;
    const SInt32 state = marker->GetUserCon();
    ResIDT picture = kMarkerPlain;
    if (hilite) {
        picture = (state == kStateInput || state == (kStateInput | kStateConnected)) ? kMarkerSelectedInput
                                                                                      : kMarkerSelectedOutput;
    } else if (state == (kStateInput | kStateConnected)) {
        picture = kMarkerConnectedInput;
    } else if (state == kStateConnected) {
        picture = kMarkerConnectedOutput;
    }
    marker->SetPictureID(picture);
    // Draws immediately instead of waiting for an update event, so the marker follows the click.
    marker->Draw(nullptr);
}

void CSelectorTable::HiliteCell(const STableCell& cell, bool hilite) {
    // The markers show the selection, row by row and at once, whether or not the floating window is active.
    if (GetCustomHilite()) {
        HiliteCellActively(cell, hilite);
    } else {
        CPaneTable::HiliteCell(cell, hilite);
    }
}

void CSelectorTable::HiliteSelection(bool active, bool hilite) {
    if (GetCustomHilite()) {
        TableIndexT rows = 0;
        TableIndexT cols = 0;
        GetTableSize(rows, cols);
        // Table rows start at 1 and the list has a single column, so testing column 1 covers every
        // selected plug.
        for (TableIndexT row = 1; row <= rows; ++row) {
            const STableCell cell(row, 1);
            if (!CellIsSelected(cell)) continue;
            if (active) {
                HiliteCellActively(cell, hilite);
            } else {
                HiliteCellInactively(cell, hilite);
            }
        }
        return;
    }
    if (!FocusExposed()) return;
    RgnHandle region = NewRgn();
    GetHiliteRgn(region);
    StColorPenState keep;
    PenNormal();
    ApplyForeAndBackColors();
    // With this bit cleared, QuickDraw inverts using the system highlight colour instead of a
    // plain inversion. QuickDraw sets the bit again after drawing, so it has to be cleared right
    // before the call that uses it.
    LMSetHiliteMode(static_cast<UInt8>(LMGetHiliteMode() & ~(1u << hiliteBit)));
    if (active) {
        InvertRgn(region);
    } else {
        PenMode(srcXor);
        FrameRgn(region);
    }
    DisposeRgn(region);
}

// ---- the window ----

CSelectorTable* CPlugSelectorWind::GetTable() { return dynamic_cast<CSelectorTable*>(FindPaneByID(kTable)); }

// The device guid is taken together with the node here, while FollowDevice replaces only the node
// pointer and leaves guid and direction alone.
void CPlugSelectorWind::SetNode(CTarnBaseNode* node, bool input) {
    mNode = node;
    mDeviceGuid = TarnDeviceGuidOf(node);
    mInput = input;
}

// The mode sets both the caption and how many rows can be selected at once; it leaves the rows
// themselves untouched.
void CPlugSelectorWind::SetSelectorMode(bool single) {
    Str255 title;
    GetIndString(title, PatchbayResources().STR_LanguageType, single ? kStrSingleTitle : kStrMultipleTitle);
    if (LPane* caption = FindPaneByID(kTitle)) caption->SetDescriptor(title);
    if (CSelectorTable* table = GetTable()) {
        if (single) {
            table->SetTableSelector(new LTableSingleSelector(table));
        } else {
            table->SetTableSelector(new LTableMultiSelector(table));
        }
    }
}

// Showing neither builds nor refreshes the list, so CreatePlugSelectList has to come first. Hiding
// also drops the node, which means SetNode is needed before the list can be built again.
void CPlugSelectorWind::SetShowHide(bool show) {
    if (show) {
        Show();
        return;
    }
    HideList();
    SetNode(nullptr, mInput);
}

// Unlike SetShowHide(false) this keeps the node, which lets CreatePlugSelectList clear an open
// list and go on building for the node just set. Hiding comes first, so the user doesn't see the
// rows being deselected and removed.
void CPlugSelectorWind::HideList() {
    Hide();
    ResetConnectPlug();
    RemovePlugSelectList();
}

// Moves an open list to another node object without rebuilding it, which keeps the user's
// selection. That works only while the rows still match the plugs: a list of 8 rows closes if the
// node now has 10. A hidden window or a null node also ends in the closed state.
void CPlugSelectorWind::FollowDevice(CTarnBaseNode* node, std::vector<CConnection*>* cables) {
    if (!IsVisible() || node == nullptr) {
        SetShowHide(false);
        return;
    }
    // Must precede the row check, because GetPlugNum counts the plugs of mNode.
    mNode = node;
    CSelectorTable* table = GetTable();
    TableIndexT rows = 0;
    TableIndexT cols = 0;
    if (table != nullptr) table->GetTableSize(rows, cols);
    if (table == nullptr || rows != GetPlugNum()) {
        SetShowHide(false);
        return;
    }
    RefreshList(cables);
}

void CPlugSelectorWind::ResetConnectPlug() {
    if (CSelectorTable* table = GetTable()) table->UnselectAllCells();
    mPlugClicked = false;
}

// The column goes too, so CreatePlugSelectList inserts one again before it adds rows.
void CPlugSelectorWind::RemovePlugSelectList() {
    CSelectorTable* table = GetTable();
    if (table == nullptr) return;
    // The rows' views go with their cells.
    table->RemoveAllCols(true);
    table->RemoveAllRows(true);
}

void CPlugSelectorWind::SetPosition(const CPoint& p) {
    MoveWindowTo(static_cast<SInt16>(p.x + kOffsetFromArea.h), static_cast<SInt16>(p.y + kOffsetFromArea.v));
}

COLORREF CPlugSelectorWind::GetBackColor() {
    if (auto* adapter = dynamic_cast<CNodeAdapter*>(mNode)) return adapter->GetBackColor();
    return mNode != nullptr ? mNode->GetBackColor() : COLORREF{};
}

void CPlugSelectorWind::RefreshBackColor() {
    const RGBColor colour = Colour16(GetBackColor());
    SetForeAndBackColors(&colour, &colour);
    Refresh();
}

// The node's class decides which plugs are counted; an adapter counts those of its word-clock
// node. A null node fails all the casts and gives 0, as does an adapter without a word-clock node.
UInt32 CPlugSelectorWind::GetPlugNum() {
    if (auto* audio = dynamic_cast<CTarnAudioNode*>(mNode)) {
        return mInput ? audio->GetInPlugNum() : audio->GetOutPlugNum();
    }
    if (auto* midi = dynamic_cast<CTarnMIDINode*>(mNode)) return mInput ? midi->GetInPlugNum() : midi->GetOutPlugNum();
    if (auto* adapter = dynamic_cast<CNodeAdapter*>(mNode)) {
        const CTarnWClkNode* clock = adapter->m_pWClkNode;
        if (clock != nullptr) return mInput ? clock->GetInPlugNum() : clock->GetOutPlugNum();
    }
    return 0;
}

// Takes a zero-based index. An adapter gives null, since its word-clock plugs are reached only in
// IsConnected; GetSelectedPlugList therefore adds no plugs for a word-clock list.
CTarnBasePlug* CPlugSelectorWind::GetBasePlug(UInt32 index) {
    if (auto* audio = dynamic_cast<CTarnAudioNode*>(mNode)) {
        return mInput ? audio->GetAudioIn(index) : audio->GetAudioOut(index);
    }
    if (auto* midi = dynamic_cast<CTarnMIDINode*>(mNode)) return mInput ? midi->GetMIDIIn(index) : midi->GetMIDIOut(index);
    return nullptr;
}

// A word-clock plug counts as connected by its own connection count, and the cables are not
// consulted. An audio or MIDI plug must also be held by one of the given cables, so a connection
// missing from that list leaves the row free. If GetPlugMode answers kPlugModeNoCables, the count
// alone decides.
bool CPlugSelectorWind::IsConnected(short index, std::vector<CConnection*>* cables) {
    if (index < 0) return false;
    if (auto* adapter = dynamic_cast<CNodeAdapter*>(mNode)) {
        const CTarnWClkNode* clock = adapter->m_pWClkNode;
        if (clock == nullptr) return false;
        const auto i = static_cast<std::uint32_t>(index);
        const CTarnWClkPlug* plug = mInput ? clock->GetWClkIn(i) : clock->GetWClkOut(i);
        return plug != nullptr && plug->GetNumberOfConnection() != 0;
    }
    CTarnBasePlug* plug = GetBasePlug(static_cast<UInt32>(index));
    return plug != nullptr && plug->GetNumberOfConnection() != 0 &&
           CNodeView::GetPlugMode(cables, mInput, plug) != CNodeView::kPlugModeFree;
}

// Builds the list for the node and direction set by SetNode and answers false if there is no node
// or table. The window is left hidden on success, even if it was open before, so the caller
// positions and shows it.
bool CPlugSelectorWind::CreatePlugSelectList(void*, std::vector<CConnection*>* cables) {
    if (mNode == nullptr) return false;
    CSelectorTable* table = GetTable();
    if (table == nullptr) return false;
    // The partner closes if it holds the same node object, a greyed-out node, or an adapter with
    // the same audio node as this one's adapter. The last test is needed because two different
    // adapters can stand for one device.
    if (mPartner != nullptr && mPartner->mNode != nullptr) {
        // Both selectors never list the same device.
        auto* mine = dynamic_cast<CNodeAdapter*>(mNode);
        auto* theirs = dynamic_cast<CNodeAdapter*>(mPartner->mNode);
        const bool greyed = theirs != nullptr ? theirs->IsGrayoutNode() : mPartner->mNode->IsGrayoutNode();
        const bool sameDevice = mine != nullptr && theirs != nullptr && mine->GetAudioNode() == theirs->GetAudioNode();
        if (mPartner->mNode == mNode || greyed || sameDevice) mPartner->SetShowHide(false);
    }
    if (IsVisible()) HideList();
    // Needed even if HideList did not run: DoAddPaneToTable appends after the existing rows, so
    // leftovers would shift every plug's row.
    RemovePlugSelectList();

    // The table outlives each list, so it is registered only once. The row buttons are created
    // anew each time and need no such test.
    if (!table->HasListener(this)) table->AddListener(this);
    table->InsertCols(1, 0, nullptr, 0, false);
    table->SetClickMessage(msg_RowClicked);

    const RGBColor colour = Colour16(GetBackColor());
    SetForeAndBackColors(&colour, &colour);
    if (auto* title = dynamic_cast<LCaption*>(FindPaneByID(kTitle))) {
        title->SetTextTraitsID(WhiteTextReadsBetterOn(colour) ? kTxtrTitleOnDark : kTxtrTitleOnLight);
    }

    const UInt32 n = GetPlugNum();
    BitMap screenBits;
    const Rect screen = GetQDGlobalsScreenBits(&screenBits)->bounds;
    const SInt32 frameHeight = RegionHeight(GetMacWindow(), kWindowStructureRgn) -
                               RegionHeight(GetMacWindow(), kWindowContentRgn);
    // The space left for rows after the menu bar, the window frame and the list's margin.
    const SInt32 room = screen.bottom - GetMBarHeight() - frameHeight - kListMargin;
    SInt32 listHeight = static_cast<SInt32>(std::min<UInt32>(n, kMostRowsShown)) * kRowHeight;
    // Rounds down to whole rows so that the last one isn't cut: with 16-pixel rows and room for
    // 500 pixels, a taller list becomes 31 rows, or 496.
    if (listHeight > room) listHeight = room / kRowHeight * kRowHeight;

    Rect minMax;
    GetMinMaxSize(minMax);
    const SInt16 width = minMax.left;
    // Height for all the rows, even if fewer are shown at first. QuickDraw coordinates are 16-bit,
    // so the sum is capped before the cast: 3000 rows of 16 pixels would need 48000 and would wrap
    // to a negative height.
    const auto fullHeight = static_cast<SInt16>(std::min<SInt32>(static_cast<SInt32>(n) * kRowHeight + kListMargin, 0x7FFF));
    // Equal smallest and largest widths let the user resize the window only in height.
    minMax.right = width;
    minMax.bottom = fullHeight;
    SetMinMaxSize(minMax);
    SetStandardSize({width, fullHeight});
    ResizeWindowTo(width, static_cast<SInt16>(listHeight + kListMargin));

    // The upper bound keeps the number within a short, which DoAddPaneToTable takes.
    for (UInt32 number = 1; number <= n && number <= 0x7FFF; ++number) {
        DoAddPaneToTable(table, static_cast<short>(number), cables);
    }
    return true;
}

// Takes the plug's number counted from 1 and appends its row at the end, so the calls must come in
// ascending order for row and number to agree. If the row's view can't be created, nothing is
// inserted.
void CPlugSelectorWind::DoAddPaneToTable(CSelectorTable* table, short number, std::vector<CConnection*>* cables) {
    auto* row = dynamic_cast<LView*>(UReanimator::CreateView(PPob_PlugSelectorRow, table, this));
    if (row == nullptr) return;
    if (auto* button = dynamic_cast<LControl*>(row->FindPaneByID(kRowNumberButton))) {
        // Eight characters hold any short, including its sign and the terminating zero.
        char text[8];
        std::snprintf(text, sizeof text, "%d", number);
        button->SetDescriptor(LStr255(text));
        button->AddListener(this);
        button->SetValueMessage(msg_NumberButton);
    }
    if (LPicture* marker = Marker(row)) ShowRowState(marker, IsConnected(static_cast<short>(number - 1), cables), false);
    TableIndexT rows = 0;
    TableIndexT cols = 0;
    table->GetTableSize(rows, cols);
    table->InsertRows(1, rows, nullptr, 0, false);
    // The count was read before the insertion, so the new row is rows + 1. Its column width and
    // row height are then taken from the view itself.
    table->SetCellPane(STableCell(rows + 1, 1), row);
    SDimension16 size;
    row->GetFrameSize(size);
    table->SetColWidth(static_cast<UInt16>(size.width), 1, 1);
    table->SetRowHeight(static_cast<UInt16>(size.height), rows + 1, rows + 1);
}

void CPlugSelectorWind::ShowRowState(LPicture* marker, bool connected, bool plainWhenFree) {
    const SInt32 input = mInput ? kStateInput : 0;
    if (connected) {
        // The state is stored along with the picture because HiliteCellActively reads it when the
        // row is later selected or deselected. A free row stores its direction alone.
        marker->SetUserCon(input | kStateConnected);
        marker->SetPictureID(mInput ? kMarkerConnectedInput : kMarkerConnectedOutput);
        return;
    }
    marker->SetUserCon(input);
    // A new row keeps the layout's picture.
    if (plainWhenFree) marker->SetPictureID(kMarkerPlain);
}

// Rereads the connections for the existing rows without adding or removing any. The walk ends at
// the first row without a pane and skips rows that have no marker.
void CPlugSelectorWind::RefreshList(std::vector<CConnection*>* cables) {
    CSelectorTable* table = GetTable();
    if (table == nullptr) return;
    for (TableIndexT row = 1;; ++row) {
        LPane* pane = table->GetCellPane(STableCell(row, 1));
        if (pane == nullptr) break;
        LPicture* marker = Marker(pane);
        if (marker == nullptr) continue;
        // Asks for the plain picture when free, since the plug may have lost its cable since the
        // last pass and would otherwise keep the connected picture.
        ShowRowState(marker, IsConnected(static_cast<short>(row - 1), cables), true);
        marker->Refresh();
    }
}

// Recovers the plug index from the label written by DoAddPaneToTable: a click on "12" gives 11.
// Text that doesn't start with a number makes atoi give 0 and the result -1, which the caller
// takes as no plug. The pane is the last one clicked, so this belongs in the handling of that
// click.
short CPlugSelectorWind::GetClickedPlugNum() {
    LPane* clicked = LPane::sLastPaneClicked;
    if (clicked == nullptr) return -1;
    Str255 text;
    clicked->GetDescriptor(text);
    const std::string digits(reinterpret_cast<const char*>(text + 1), text[0]);
    return static_cast<short>(std::atoi(digits.c_str()) - 1);
}

// Takes a run of count rows starting at the first selected one, whether or not the later rows are
// selected: with row 3 selected and a count of 2, it gives plug indexes 2 and 3. The run stops at
// the last row, so fewer may come back. Plugs are appended, so pass an empty vector for the result
// to tell whether any were found.
bool CPlugSelectorWind::GetSelectedPlugList(std::vector<CTarnBasePlug*>& plugs, UInt32 count, UInt32* firstIndex) {
    CSelectorTable* table = GetTable();
    // Row 0 and column 0 lie before the first cell, so the search for a selected cell begins at
    // the top.
    STableCell cell(0, 0);
    if (mNode == nullptr || table == nullptr || !table->GetNextSelectedCell(cell)) return false;
    if (firstIndex != nullptr) *firstIndex = cell.row - 1;
    TableIndexT rows = 0;
    TableIndexT cols = 0;
    table->GetTableSize(rows, cols);
    UInt32 taken = 0;
    // A row without a plug still uses up one of the count, so the run never reaches past count
    // rows.
    for (TableIndexT row = cell.row; row <= rows && taken < count; ++row, ++taken) {
        if (CTarnBasePlug* plug = GetBasePlug(row - 1)) plugs.push_back(plug);
    }
    return !plugs.empty();
}

// Takes just the selected rows, gaps included: rows 2 and 5 give plug indexes 1 and 4. It appends
// to the vector as the counted form does.
bool CPlugSelectorWind::GetSelectedPlugList(std::vector<CTarnBasePlug*>& plugs, UInt32* firstIndex) {
    CSelectorTable* table = GetTable();
    STableCell cell(0, 0);
    if (mNode == nullptr || table == nullptr || !table->GetNextSelectedCell(cell)) return false;
    if (firstIndex != nullptr) *firstIndex = cell.row - 1;
    do {
        if (CTarnBasePlug* plug = GetBasePlug(cell.row - 1)) plugs.push_back(plug);
    } while (table->GetNextSelectedCell(cell));
    return !plugs.empty();
}

bool CPlugSelectorWind::ObeyCommand(CommandT command, void* param) {
    switch (command) {
        case kCmdClose:
            // Closing hides the window and empties it instead of destroying it, so the same
            // selector can list another device later.
            ResetConnectPlug();
            SetShowHide(false);
            return true;
        case kCmdTabSelection:
            // Answered here so that the command does not go on to the base class.
            return false;
        default:
            return LCommander::ObeyCommand(command, param);
    }
}

void CPlugSelectorWind::DoSetBounds(const Rect& bounds) {
    // Whole rows of 16 pixels above the frame of title and margins.
    const SInt32 h = bounds.bottom - bounds.top;
    // Drops the part of a row beyond the base height: 50 pixels above it become 48. Up to 15
    // pixels below the base, the remainder is negative and subtracting it raises the height to the
    // base. Only the bottom edge moves.
    const SInt32 height = h - (h - kResizeBase) % kRowHeight + kResizeSlack;
    const Rect stepped = {bounds.top, bounds.left, static_cast<SInt16>(bounds.top + height), bounds.right};
    LWindow::DoSetBounds(stepped);
}

void CPlugSelectorWind::ListenToMessage(MessageT message, void*) {
    if (message == msg_RowClicked) {
        // Set before the broadcast, so it already holds while listeners respond.
        mPlugClicked = true;
        BroadcastMessage(msg_PlugSelected, this);
        return;
    }
    // A single click on a number picked the row (CSelectorTable::ClickSelf); the dialog takes a double click.
    if (message != msg_NumberButton || mNode == nullptr || !CSelectorTable::IsNumberDoubleClick()) return;
    const short index = GetClickedPlugNum();
    if (index < 0) return;
    const auto i = static_cast<std::uint32_t>(index);
    // The word-clock selector has no plug attributes to show.
    if (typeid(*mNode) == typeid(CTarnAudioNode)) {
        auto* audio = static_cast<CTarnAudioNode*>(mNode);
        CTarnAudioPlug* plug = mInput ? audio->GetAudioIn(i) : audio->GetAudioOut(i);
        if (plug != nullptr) BroadcastMessage(mInput ? msg_AudioInputPlug : msg_AudioOutputPlug, plug);
    } else if (typeid(*mNode) == typeid(CTarnMIDINode)) {
        auto* midi = static_cast<CTarnMIDINode*>(mNode);
        CTarnMIDIPlug* plug = mInput ? midi->GetMIDIIn(i) : midi->GetMIDIOut(i);
        if (plug != nullptr) BroadcastMessage(mInput ? msg_MIDIInputPlug : msg_MIDIOutputPlug, plug);
    }
}
