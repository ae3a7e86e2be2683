/*
 * Hosts a pane in each table cell and adds selection highlighting, keyboard navigation, type
 * selection and a focus ring. The constructors install the geometry that holds the cell panes, a
 * single-cell selector and a storage, then attach the ring. Drawing runs in two passes: the table
 * and its sub panes first, the highlight over them last. A click makes the table the target,
 * selects the cell and is then passed to the pane under the mouse. The ring follows target
 * changes, and moves and resizes along with the table.
 */
#include "CPaneTable.h"

#include "LStream.h"
#include "LString.h"
#include "LTableGeometry.h"
#include "LTableSelector.h"
#include "LTableStorage.h"
#include "QDShapes.h"

namespace {

constexpr UInt32 kCellDataSize = 4;
constexpr EventModifiers kShiftKey = 0x0200;

}  // namespace

CPaneTable::CPaneTable() {
    SetCustomHilite(true);
    // InitPaneTable is virtual, but during construction this class's version runs, so an override
    // in a subclass is not reached from here.
    InitPaneTable();
}

CPaneTable::CPaneTable(const SPaneInfo& pane, const SViewInfo& view, UInt32 colWidth, UInt32 rowHeight,
                       SInt32 reserved, MessageT clickMessage)
    : LTableView(pane, view),
      mColWidth(colWidth),
      mRowHeight(rowHeight),
      mReserved(reserved),
      mHiliteFlag(0),
      mClickMessage(clickMessage) {
    SetCustomHilite(true);
    InitPaneTable();
}

CPaneTable::CPaneTable(LStream* stream) : LTableView(stream) {
    *stream >> mColWidth >> mRowHeight >> mReserved >> mHiliteFlag >> mClickMessage;
    SetCustomHilite(true);
    InitPaneTable();
}

CPaneTable::~CPaneTable() {
    // A box that has a super view is deleted along with the views; deleting it here too would free
    // it twice.
    if (!mFocusBoxInViews) {
        delete mFocusBox;
    }
}

void CPaneTable::InitPaneTable() {
    // The geometry takes 16-bit sizes, so column width and row height must not exceed 65535.
    SetTableGeometry(new LTablePaneHostingGeometry(this, static_cast<UInt16>(mColWidth), static_cast<UInt16>(mRowHeight)));
    SetTableSelector(new LTableSingleSelector(this));
    SetTableStorage(new LTableArrayStorage(this, kCellDataSize));
    mFocusBox = new LFocusBox;
    AttachFocusBox();
}

void CPaneTable::AttachFocusBox() {
    // Hidden until BeTarget or ShowSelf shows it.
    mFocusBox->Hide();
    // Around the enclosing view (the scroller that holds the table), in that view's own super view.
    mFocusBox->AttachPane(GetSuperView(), true);
    // Whether the box ended up inside a view decides who deletes it in the destructor.
    mFocusBoxInViews = mFocusBox->GetSuperView() != nullptr;
}

void CPaneTable::SetFocusBox(LFocusBox* box) {
    delete mFocusBox;  // a box in the views leaves them on the way
    mFocusBox = box;
    mFocusBoxInViews = false;
    if (mFocusBox != nullptr) {
        AttachFocusBox();
    }
}

LPane* CPaneTable::GetCellPane(const STableCell& cell) const {
    // With another kind of geometry the cast gives null, and the table behaves as if no cell had a
    // pane.
    auto* geometry = dynamic_cast<LTablePaneHostingGeometry*>(mTableGeometry);
    return geometry != nullptr ? geometry->GetCellPane(cell) : nullptr;
}

void CPaneTable::SetCellPane(const STableCell& cell, LPane* pane) {
    auto* geometry = dynamic_cast<LTablePaneHostingGeometry*>(mTableGeometry);
    if (!IsValidCell(cell) || pane == nullptr || geometry == nullptr) {
        return;
    }
    // The pane has to be inside the table before FitPaneToCell runs, since that places it in the
    // image of its super view.
    pane->PutInside(this, true);
    FitPaneToCell(pane, cell);
    geometry->SetCellPane(cell, pane);
}

void CPaneTable::FitPaneToCell(LPane* pane, STableCell cell) {
    SInt32 left = 0;
    SInt32 top = 0;
    SInt32 right = 0;
    SInt32 bottom = 0;
    GetImageCellBounds(cell, left, top, right, bottom);
    // Only the top left corner is used: the pane keeps its size and may be smaller or larger than
    // the cell.
    pane->PlaceInSuperImageAt(left, top, false);
}

Boolean CPaneTable::FindCellPane(STableCell& outCell, const LPane* pane) {
    STableCell cell(0, 0);
    while (GetNextCell(cell)) {
        // A null pane matches the first cell for which GetCellPane answers null. When nothing
        // matches, outCell is left as it was.
        if (GetCellPane(cell) == pane) {
            outCell = cell;
            return true;
        }
    }
    return false;
}

// Leaves the highlight out on purpose: the cell panes draw after this and would cover it, so Draw
// adds it at the end.
void CPaneTable::DrawSelf() {
    Rect frame;
    CalcLocalFrameRect(frame);
    ApplyForeAndBackColors();
    EraseRect(&frame);
    STableCell cell(0, 0);
    while (GetNextCell(cell)) {
        Rect cellRect;
        if (GetLocalCellRect(cell, cellRect)) {
            DrawCell(cell, cellRect);
        }
    }
}

void CPaneTable::Draw(RgnHandle updateRegion) {
    LTableView::Draw(updateRegion);
    // Over the cell panes, which have just drawn themselves.
    if (IsVisible()) {
        HiliteSelection(IsHiliteActive(), true);
    }
}

void CPaneTable::HiliteSelection(bool active, bool hilite) {
    if (mHiliteFlag != 0) {
        LTableView::HiliteSelection(active, hilite);
    }
}

void CPaneTable::HiliteCell(const STableCell& cell, bool) {
    if (mHiliteFlag == 0 || !IsValidCell(cell)) {
        return;
    }
    // The cell panes draw over the cell, so a change is shown by drawing the table again (which highlights the
    // selection last) rather than by inverting in place.
    Refresh();
}

void CPaneTable::HiliteCellActively(const STableCell& cell, bool hilite) {
    // The cast goes sideways from LPane to CCell, so a pane takes part by inheriting from both.
    // Cells with another pane, or none, get the base table's highlight.
    if (auto* own = dynamic_cast<CCell*>(GetCellPane(cell))) {
        own->HiliteCellPane(true, hilite);
    } else {
        LTableView::HiliteCellActively(cell, hilite);
    }
}

void CPaneTable::HiliteCellInactively(const STableCell& cell, bool hilite) {
    if (auto* own = dynamic_cast<CCell*>(GetCellPane(cell))) {
        own->HiliteCellPane(false, hilite);
    } else {
        LTableView::HiliteCellInactively(cell, hilite);
    }
}

void CPaneTable::Click(SMouseDownEvent& event) {
    // Comes first, so the table is the target by the time the selection changes and the click
    // message goes out.
    LCommander::SwitchTarget(this);
    // LPane::Click takes the event by non-const reference, so it works on a copy and the sub pane
    // gets the event as it came. Calling the LPane version also bypasses the view's own search for
    // a sub pane, which would keep the press from the cell.
    SMouseDownEvent copy = event;
    LPane::Click(copy);  // selects the cell and reports the click
    if (LPane* sub = FindSubPaneHitBy(event.whereLocal.h, event.whereLocal.v)) {
        sub->Click(event);  // a control in the cell works as usual
    }
}

void CPaneTable::ClickCell(const STableCell&, const SMouseDownEvent&) {
    if (mClickMessage != 0) {
        BroadcastMessage(mClickMessage, this);
    }
}

void CPaneTable::ResizeFrameBy(SInt16 dw, SInt16 dh, bool refresh) {
    LTableView::ResizeFrameBy(dw, dh, refresh);
    if (mFocusBox != nullptr) {
        // The ring surrounds the enclosing view and sits beside it, not inside the table, so it
        // has to be given the same change.
        mFocusBox->ResizeFrameBy(dw, dh, refresh);
    }
}

void CPaneTable::MoveBy(SInt32 dh, SInt32 dv, bool refresh) {
    LTableView::MoveBy(dh, dv, refresh);
    if (mFocusBox != nullptr) {
        mFocusBox->MoveBy(dh, dv, refresh);
    }
}

void CPaneTable::ShowSelf() {
    if (IsOnDuty() && mFocusBox != nullptr) {
        FocusDraw();
        mFocusBox->Show();
    }
}

void CPaneTable::HideSelf() {
    if (IsTarget()) {
        // A hidden table must not keep receiving keys. Giving up the target also hides the ring,
        // through DontBeTarget.
        LCommander::SwitchTarget(GetSuperCommander());
    }
}

void CPaneTable::BeTarget() {
    LNavigableTable::BeTarget();
    if (mFocusBox != nullptr) {
        mFocusBox->Show();
    }
}

void CPaneTable::DontBeTarget() {
    LNavigableTable::DontBeTarget();
    if (mFocusBox != nullptr) {
        mFocusBox->Hide();
    }
}

// Up and down are handled here and other keys go to the base class. In a table of 5 rows with row
// 3 selected, down selects row 4. With nothing selected, up starts at row 5 and down at row 1. At
// the first or last row the method returns before anything is unselected, so the selection stays.
void CPaneTable::DoNavigationKey(const EventRecord& keyEvent) {
    const auto c = static_cast<UInt8>(keyEvent.message & charCodeMask);
    if (c != char_UpArrow && c != char_DownArrow) {
        LNavigableTable::DoNavigationKey(keyEvent);
        return;
    }
    const bool extend = (keyEvent.modifiers & kShiftKey) != 0;
    TableIndexT rows = 0;
    TableIndexT cols = 0;
    GetTableSize(rows, cols);
    STableCell selected = GetFirstSelectedCell();
    const bool hadSelection = !selected.IsNullCell();
    STableCell next(0, 0);
    if (!hadSelection) {
        if (rows == 0) {
            return;
        }
        next = c == char_UpArrow ? STableCell(rows, 1) : STableCell(1, 1);
    } else if (c == char_UpArrow) {
        if (selected.row <= 1) {
            return;
        }
        next = STableCell(selected.row - 1, selected.col);
    } else {
        // Down continues from the last selected cell, whereas up continues from the first.
        STableCell walk = selected;
        while (GetNextSelectedCell(walk)) {
            selected = walk;
        }
        if (selected.row >= rows) {
            return;
        }
        next = STableCell(selected.row + 1, selected.col);
    }
    // With shift held the old selection is left standing, and the table's selector decides what
    // becomes of it.
    if (hadSelection && !extend) {
        UnselectAllCells();
    }
    SelectCell(next);
    ScrollCellIntoFrame(next);
}

void CPaneTable::DoStringSelection(const char* text, unsigned int length) {
    STableCell cell(0, 0);
    // FindCellData fills in the cell only on success, so text that matches nothing leaves
    // selection and scrolling alone.
    if (FindCellData(cell, text, length)) {
        ScrollCellIntoFrame(cell);
        UnselectAllCells();
        SelectCell(cell);
    }
}

bool CPaneTable::FindCellData(STableCell& outCell, const void* data, UInt32 dataSize) const {
    STableCell cell(0, 0);
    while (GetNextCell(cell)) {
        auto* own = dynamic_cast<CCell*>(GetCellPane(cell));
        Str255 text;
        if (own == nullptr || !own->GetCellText(text)) {
            continue;
        }
        const LString cellText(text);
        // A result of 1 means that the text begins with the typed characters, ignoring case: "ba"
        // finds "Bass" but not "Tuba".
        if (cellText.Find(data, static_cast<UInt8>(dataSize), 1, &LString::CompareIgnoringCase) == 1) {
            outCell = cell;
            return true;
        }
    }
    // When no cell text matches, the search falls back to the data in the table's storage.
    return LTableView::FindCellData(outCell, data, dataSize);
}
