/*
 * These selectors map a press on any cell to column 1 of its row and differ in what they do with
 * rows already selected. The single-row selectors add a test in front of the inherited SelectCell.
 * The block selector keeps its rows contiguous by measuring each change against mAnchorCell, and
 * its mDragging flag switches the block filling off while a marquee runs.
 */
#include "CRowSelectors.h"

#include "LTableView.h"
#include "QDRegions.h"

void COutlineSingleRowSelector::SelectCell(const STableCell& cell) {
    if (!mAnchorCell.IsNullCell() && mAnchorCell.row != cell.row) {
        LOutlineRowSelector::UnselectCell(mAnchorCell);
    }
    LOutlineRowSelector::SelectCell(STableCell(cell.row, 1));
}

void CTableSingleRowSelector::SelectCell(const STableCell& cell) {
    if (!mTableView->IsValidCell(cell) || CellIsSelected(cell)) {
        return;
    }
    LOutlineRowSelector::SelectCell(STableCell(cell.row, 1));
}

void COutlineBlockRowSelector::SelectCell(const STableCell& cell) {
    // The anchor is copied first, because the inherited call may move it. With rows 3 to 5
    // selected and anchor 3, selecting row 1 fills 1 to 5, and selecting row 8 fills 3 to 8.
    const STableCell anchor = mAnchorCell;
    const STableCell row(cell.row, 1);
    LOutlineRowSelector::SelectCell(row);
    if (anchor.IsNullCell() || !CellIsSelected(anchor) || mDragging) {
        return;
    }
    const STableCell otherEnd = anchor.row > cell.row ? GetLastSelectedCell(anchor) : GetFirstSelectedCell();
    SelectCellBlock(row, otherEnd);
}

STableCell COutlineBlockRowSelector::GetLastSelectedCell(const STableCell& cell) const {
    STableCell last(cell.row, 1);
    while (CellIsSelected(STableCell(last.row + 1, 1))) {
        ++last.row;
    }
    return last;
}

void COutlineBlockRowSelector::UnselectCell(const STableCell& cell) {
    // Row loops run on 16-bit rows: block selection is meant for lists of at most 32767 rows.
    const auto row = static_cast<SInt16>(cell.row);
    const auto anchorRow = static_cast<SInt16>(mAnchorCell.row);
    bool changed = false;
    if (row < anchorRow) {
        for (SInt16 r = row; r <= anchorRow; ++r) {
            // Change stands before the "or" so that it runs for every row, even once changed is
            // true.
            changed = Change(STableCell(static_cast<TableIndexT>(r), 1), false) || changed;
        }
        mAnchorCell = GetFirstSelectedCell();
    } else if (row == anchorRow) {
        changed = Change(STableCell(static_cast<TableIndexT>(row), 1), false);
    } else {
        // Below the anchor: the row and the rest of its run go, so the rows from the anchor down stay one block.
        for (SInt16 r = row; r > 0 && CellIsSelected(STableCell(static_cast<TableIndexT>(r), 1)); ++r) {
            changed = Change(STableCell(static_cast<TableIndexT>(r), 1), false) || changed;
        }
    }
    // The table hears of the whole run once, and not at all when nothing changed.
    if (changed) {
        mTableView->SelectionChanged();
    }
}

bool COutlineBlockRowSelector::DragSelect(const STableCell&, const SMouseDownEvent& event) {
    mDragging = true;
    SetMarqueeRegions(NewRgn(), NewRgn(), NewRgn());
    LMarqueeTask marquee(*this, event);
    marquee.DoMarquee();
    ClearMarqueeRegions();
    mDragging = false;
    return true;
}
