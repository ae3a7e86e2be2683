/*
 * Runs an outline table as a list that can hold the keyboard and report to an owner. Gaining or
 * losing the target shows or hides the focus box, and hiding the list passes the target to its
 * super commander. Scrolling and resizing share the suppress flag and the optional scroller: a
 * resize first returns the image to its origin, then mutes scrolling while the frame changes.
 * Selection, unselection and scroll broadcasts are skipped while their message is 0.
 */
#include "CCustomList.h"

#include "CPlugItem.h"
#include "LDropArea.h"
#include "LFocusBox.h"
#include "LScrollerView.h"
#include "LWindow.h"
#include "QDPen.h"
#include "QDPorts.h"
#include "QDShapes.h"
#include "UDrawingState.h"

namespace {

// The frame a list shows while it has the keyboard lies over the list; a click there is the list's.
class CListFocusBox : public LFocusBox {
public:
    bool IsHitBy(SInt32, SInt32) override { return false; }
};

}  // namespace

CCustomList::CCustomList(const SPaneInfo& paneInfo, const SViewInfo& viewInfo) : LOutlineTable(paneInfo, viewInfo) {}

CCustomList::CCustomList(LStream* stream) : LOutlineTable(stream) {}

CCustomList::~CCustomList() = default;

void CCustomList::FinishCreateSelf() {
    LOutlineTable::FinishCreateSelf();
    // Starts hidden, and BeTarget shows it. Until this line mFocusBox is null, which is why the
    // other methods test it.
    mFocusBox = new CListFocusBox;
    mFocusBox->Hide();
    mFocusBox->AttachPane(this);
}

bool CCustomList::ObeyCommand(CommandT command, void* param) {
    if (command == cmd_TabSelection) {
        return !mNoFocus;
    }
    return LCommander::ObeyCommand(command, param);
}

bool CCustomList::AllowBeTarget(LCommander*) { return !mNoFocus; }

void CCustomList::ResizeFrameBy(SInt16 dw, SInt16 dh, bool refresh) {
    // A list that is resized shows its top-left corner and tells nobody that it scrolled, so a chained list
    // stays where it is.
    SPoint32 position;
    GetScrollPosition(position);
    // From position (0, 48) this scrolls by (0, -48). LView's version is named because the
    // override would broadcast the move.
    LView::ScrollImageBy(-position.h, -position.v, false);
    if (mScroller != nullptr) {
        mScroller->AdjustScrollBars();
    }
    mSuppressScrollBroadcast = true;
    LView::ResizeFrameBy(dw, dh, refresh);
    if (mFocusBox != nullptr) {
        mFocusBox->ResizeFrameBy(dw, dh, refresh);
    }
    mSuppressScrollBroadcast = false;
}

void CCustomList::ScrollImageBy(SInt32 dh, SInt32 dv, bool refresh) {
    if (mSuppressScrollBroadcast) {
        return;
    }
    LView::ScrollImageBy(dh, dv, refresh);
    if (mScroller != nullptr) {
        mScroller->AdjustScrollBars();
    }
    // A sideways move (dv is 0) is not broadcast. The cast matters under multiple inheritance: the
    // listener receives a void* and must turn it back into the same LView*.
    if (dv != 0 && mScrolledMessage != 0) {
        BroadcastMessage(mScrolledMessage, static_cast<LView*>(this));
    }
}

void CCustomList::HideSelf() {
    if (IsOnDuty()) {
        SwitchTarget(GetSuperCommander());
    }
}

void CCustomList::ShowSelf() {
    if (IsOnDuty() && mFocusBox != nullptr) {
        FocusDraw();
        mFocusBox->Show();
    }
}

void CCustomList::BeTarget() {
    LNavigableTable::BeTarget();
    if (mFocusBox != nullptr) {
        mFocusBox->Show();
    }
}

void CCustomList::DontBeTarget() {
    LNavigableTable::DontBeTarget();
    if (mFocusBox != nullptr) {
        mFocusBox->Hide();
    }
}

void CCustomList::DrawSelf() {
    Rect frame;
    CalcLocalFrameRect(frame);
    {
        // Erasing uses the port's background colour, so the state is normalized first; the scope
        // puts the old colours back before the table draws.
        StColorPenState keep;
        StColorPenState::Normalize();
        EraseRect(&frame);
    }
    LOutlineTable::DrawSelf();
    if (IsTarget() && mFocusBox != nullptr) {
        mFocusBox->Show();
    }
}

void CCustomList::DrawCell(const STableCell& cell, const Rect& localCellRect) {
    {
        StColorPenState keep;
        StColorPenState::Normalize();
        EraseRect(&localCellRect);
    }
    LOutlineTable::DrawCell(cell, localCellRect);
}

void CCustomList::Click(SMouseDownEvent& event) {
    if (event.delaySelect && LDropArea::DragAndDropIsPresent()) {
        // With delaySelect set, the local point is worked out here from the event's global
        // position. Attachments run before the target changes, so one that refuses the click
        // leaves the keyboard where it was; the ordinary path below switches the target first.
        event.whereLocal = event.macEvent.where;
        GlobalToPortPoint(event.whereLocal);
        PortToLocalPoint(event.whereLocal);
        if (ExecuteAttachments(msg_Click, &event) && SwitchTarget(this)) {
            ClickSelf(event);
        }
        return;
    }
    if (SwitchTarget(this)) {
        LView::Click(event);
    }
}

void CCustomList::ClickCell(const STableCell& cell, const SMouseDownEvent& event) {
    LOutlineTable::ClickCell(cell, event);
}

void CCustomList::SelectionChanged() {
    if (mSelectionChangedMessage != 0) {
        BroadcastMessage(mSelectionChangedMessage, this);
    }
}

void CCustomList::UnselectCell(const STableCell& cell) {
    LTableView::UnselectCell(cell);
    if (mRowUnselectedMessage != 0) {
        TableIndexT row = cell.row;
        // The pointer is to a local copy, valid only during the broadcast. The cell has already
        // been unselected by then.
        BroadcastMessage(mRowUnselectedMessage, &row);
    }
}

SInt16 CCustomList::CalcFitSize(TableIndexT column, SInt16 minimum) {
    GrafPtr savedPort = nullptr;
    GetPort(&savedPort);
    SInt16 width = minimum;
    {
        StColorPenState keepColours;
        StTextState keepText;
        if (LWindow* window = GetContainingWindow()) {
            window->EstablishPort();
        }
        TableIndexT rows = 0;
        TableIndexT cols = 0;
        GetTableSize(rows, cols);
        for (TableIndexT row = 1; row <= rows; ++row) {
            if (auto* item = dynamic_cast<CPlugItem*>(FindItemForRow(row))) {
                SOutlineDrawContents contents;
                // The item is given the width found so far and its answer replaces it, so keeping
                // the larger value is SuitableColSize's job. A table without plug rows yields the
                // minimum.
                width = item->SuitableColSize(STableCell(row, column), contents, width);
            }
        }
    }
    SetPort(savedPort);
    return width;
}
