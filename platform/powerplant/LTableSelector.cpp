/*
 * Turns clicks, drags and marquee moves into changes of a stored selection and asks the table to
 * redraw the cells that changed. The single selector stores one cell, the multi selector a grid of
 * flags, and the row selector reuses that grid through column 1. In the multi selector a walk over
 * the table hands cells to Change, which sets the flag and highlights, and SelectionChanged
 * follows once at the end if something changed. The table has to report inserted and removed lines
 * after updating its own size, so that flags, selected cell and anchor stay with the same content.
 */
#include "LTableSelector.h"

#include <algorithm>

#include "LTableView.h"
#include "LWindow.h"
#include "QDRegions.h"
#include "UMouseTracking.h"

// Starts from a null cell, which GetNextCell turns into (1, 1), and goes row by row, so the
// topmost selected row wins and, within it, the leftmost cell.
STableCell LTableSelector::GetFirstSelectedCell() const {
    STableCell cell;
    while (mTableView->GetNextCell(cell)) {
        if (CellIsSelected(cell)) {
            return cell;
        }
    }
    return {};
}

// A press on a cell that is already selected leaves the selection alone. The modifiers play no
// part in this version.
void LTableSelector::ClickSelect(const STableCell& cell, const SMouseDownEvent&) {
    if (!CellIsSelected(cell)) {
        UnselectAllCells();
        SelectCell(cell);
    }
}

bool LTableSelector::DragSelect(const STableCell&, const SMouseDownEvent&) { return false; }

// --- one cell ---

bool LTableSingleSelector::CellIsSelected(const STableCell& cell) const {
    // The null test matters: with nothing selected, a null cell passed in would otherwise equal
    // mSelectedCell and count as selected.
    return !mSelectedCell.IsNullCell() && cell == mSelectedCell;
}

void LTableSingleSelector::SelectCell(const STableCell& cell) {
    if (!mTableView->IsValidCell(cell) || cell == mSelectedCell) {
        return;
    }
    // The old cell has to be unhighlighted while mSelectedCell still names it. The move from one
    // cell to another is reported once, not as an unselect and a select.
    if (!mSelectedCell.IsNullCell()) {
        mTableView->HiliteCell(mSelectedCell, false);
    }
    mSelectedCell = cell;
    mTableView->HiliteCell(cell, true);
    mTableView->SelectionChanged();
}

void LTableSingleSelector::UnselectCell(const STableCell& cell) {
    if (CellIsSelected(cell)) {
        UnselectAllCells();
    }
}

void LTableSingleSelector::UnselectAllCells() {
    if (mSelectedCell.IsNullCell()) {
        return;
    }
    // The selection is emptied before the table is called, so a redraw or a SelectionChanged
    // handler that asks for the selection already finds none.
    const STableCell was = mSelectedCell;
    mSelectedCell = {};
    mTableView->HiliteCell(was, false);
    mTableView->SelectionChanged();
}

namespace {

// The index after rows (or columns) were inserted or removed; 0 when it was removed.
TableIndexT shifted(TableIndexT index, TableIndexT first, UInt32 removed, UInt32 inserted) {
    if (index < first) {
        return index;
    }
    if (index < first + removed) {
        return 0;
    }
    return index + inserted - removed;
}

}  // namespace

void LTableSingleSelector::InsertRows(UInt32 count, TableIndexT afterRow) {
    if (!mSelectedCell.IsNullCell()) {
        // The first line that moves is the one after afterRow. The same content stays selected
        // under a new number, so the table isn't told of a selection change.
        mSelectedCell.row = shifted(mSelectedCell.row, afterRow + 1, 0, count);
    }
}

void LTableSingleSelector::InsertCols(UInt32 count, TableIndexT afterCol) {
    if (!mSelectedCell.IsNullCell()) {
        mSelectedCell.col = shifted(mSelectedCell.col, afterCol + 1, 0, count);
    }
}

void LTableSingleSelector::RemoveRows(UInt32 count, TableIndexT fromRow) {
    if (mSelectedCell.IsNullCell()) {
        return;
    }
    mSelectedCell.row = shifted(mSelectedCell.row, fromRow, count, 0);
    // shifted gives 0 when the selected row was among the removed ones. The whole cell is then
    // reset, so no column is left without a row. Nothing is unhighlighted, because the row is
    // already gone from the table.
    if (mSelectedCell.row == 0) {
        mSelectedCell = {};
        mTableView->SelectionChanged();
    }
}

void LTableSingleSelector::RemoveCols(UInt32 count, TableIndexT fromCol) {
    if (mSelectedCell.IsNullCell()) {
        return;
    }
    mSelectedCell.col = shifted(mSelectedCell.col, fromCol, count, 0);
    // As in RemoveRows, 0 means that the selected column itself was removed, and only then does
    // the table hear of a change.
    if (mSelectedCell.col == 0) {
        mSelectedCell = {};
        mTableView->SelectionChanged();
    }
}

// --- any set of cells ---

LTableMultiSelector::LTableMultiSelector(LTableView* table) : LTableSelector(table) {
    TableIndexT rows = 0;
    TableIndexT cols = 0;
    table->GetTableSize(rows, cols);
    // The grid takes the table's size at this moment, with nothing selected. Later changes of size
    // reach it only through the Insert and Remove methods.
    mSelection.assign(rows, std::vector<bool>(cols, false));
}

LTableMultiSelector::~LTableMultiSelector() { ClearMarqueeRegions(); }

bool LTableMultiSelector::Flag(TableIndexT row, TableIndexT col) const {
    // The row is checked before it is used to find the row's length. An index outside the grid, 0
    // included, reads as unselected.
    return row >= 1 && row <= mSelection.size() && col >= 1 && col <= mSelection[row - 1].size() &&
           mSelection[row - 1][col - 1];
}

void LTableMultiSelector::SetFlag(TableIndexT row, TableIndexT col, bool selected) {
    if (row >= 1 && row <= mSelection.size() && col >= 1 && col <= mSelection[row - 1].size()) {
        mSelection[row - 1][col - 1] = selected;
    }
}

bool LTableMultiSelector::CellIsSelected(const STableCell& cell) const { return Flag(cell.row, cell.col); }

// The other methods rely on the result to decide whether to report. A cell that is invalid or
// already in the wanted state isn't redrawn and gives false.
bool LTableMultiSelector::Change(const STableCell& cell, bool selected) {
    if (!mTableView->IsValidCell(cell) || Flag(cell.row, cell.col) == selected) {
        return false;
    }
    SetFlag(cell.row, cell.col, selected);
    mTableView->HiliteCell(cell, selected);
    return true;
}

void LTableMultiSelector::SelectCell(const STableCell& cell) {
    // The anchor moves only when the cell was newly selected; selecting a selected cell again
    // leaves it where it was.
    if (Change(cell, true)) {
        mAnchorCell = cell;
        mTableView->SelectionChanged();
    }
}

void LTableMultiSelector::UnselectCell(const STableCell& cell) {
    if (Change(cell, false)) {
        mTableView->SelectionChanged();
    }
}

void LTableMultiSelector::SelectAllCells() {
    bool changed = false;
    STableCell cell;
    while (mTableView->GetNextCell(cell)) {
        // Change stands before the || on purpose: with changed first, the walk would stop
        // selecting cells after the first success.
        changed = Change(cell, true) || changed;
    }
    if (changed) {
        mTableView->SelectionChanged();
    }
}

// The anchor isn't cleared here. ClickSelect therefore checks that the anchor is still selected
// before it builds a block from it.
void LTableMultiSelector::UnselectAllCells() {
    bool changed = false;
    STableCell cell;
    while (mTableView->GetNextCell(cell)) {
        changed = Change(cell, false) || changed;
    }
    if (changed) {
        mTableView->SelectionChanged();
    }
}

void LTableMultiSelector::SelectCellBlock(const STableCell& cellA, const STableCell& cellB) {
    bool changed = false;
    // The corners are sorted first, so (4, 1) and (2, 3) give rows 2 to 4 and columns 1 to 3, nine
    // cells. The block is added to the selection, and Change refuses positions outside the table.
    const TableIndexT top = std::min(cellA.row, cellB.row);
    const TableIndexT bottom = std::max(cellA.row, cellB.row);
    const TableIndexT left = std::min(cellA.col, cellB.col);
    const TableIndexT right = std::max(cellA.col, cellB.col);
    for (TableIndexT row = top; row <= bottom; ++row) {
        for (TableIndexT col = left; col <= right; ++col) {
            changed = Change(STableCell(row, col), true) || changed;
        }
    }
    if (changed) {
        mTableView->SelectionChanged();
    }
}

void LTableMultiSelector::ClickSelect(const STableCell& cell, const SMouseDownEvent& event) {
    const EventModifiers modifiers = event.macEvent.modifiers;
    // Command is tested first, so it wins when shift is held as well.
    if ((modifiers & cmdKey) != 0) {
        if (CellIsSelected(cell)) {
            // Through the table, so that a table that reports unselected cells hears of it.
            mTableView->UnselectCell(cell);
        } else {
            SelectCell(cell);
        }
        // Set even when the cell was just unselected. A shift-click that follows then finds an
        // unselected anchor and acts as a plain click.
        mAnchorCell = cell;
        return;
    }
    if ((modifiers & shiftKey) != 0 && !mAnchorCell.IsNullCell() && CellIsSelected(mAnchorCell)) {
        // The block from the anchor replaces the selection; the anchor stays where the block started.
        const STableCell anchor = mAnchorCell;
        STableCell walk;
        bool changed = false;
        // One pass sets each cell to its final state, so cells that belong to both the old
        // selection and the block aren't redrawn. With the anchor at (2, 1) and a click on (4, 2),
        // the six cells in rows 2 to 4 and columns 1 to 2 end up selected.
        while (mTableView->GetNextCell(walk)) {
            const bool inBlock = walk.row >= std::min(anchor.row, cell.row) &&
                                 walk.row <= std::max(anchor.row, cell.row) &&
                                 walk.col >= std::min(anchor.col, cell.col) &&
                                 walk.col <= std::max(anchor.col, cell.col);
            changed = Change(walk, inBlock) || changed;
        }
        mAnchorCell = anchor;
        if (changed) {
            mTableView->SelectionChanged();
        }
        return;
    }
    // These two calls report separately: SelectionChanged comes once for the cells dropped and
    // once for the cell selected.
    UnselectAllCells();
    SelectCell(cell);
    mAnchorCell = cell;
}

bool LTableMultiSelector::DragSelect(const STableCell& cell, const SMouseDownEvent&) {
    LWindow* window = mTableView->GetContainingWindow();
    if (window == nullptr || !mTableView->IsValidCell(cell)) {
        return false;
    }
    // A copy of what the press left. Each new block is combined with this copy, not with the
    // previous block, so cells are given up again when the mouse moves back.
    const auto before = mSelection;
    STableCell last = cell;
    while (StillDown()) {
        Point mouse;
        GetGlobalMouse(&mouse);
        // The mouse goes from global to port coordinates, and subtracting the image's location
        // then gives a point in the table's image. With the image at v = -40, a mouse at v = 120
        // hits image row position 160.
        window->GlobalToPortPoint(mouse);
        SPoint32 image;
        mTableView->GetImageLocation(image);
        STableCell now;
        // Nothing is recomputed while the mouse stays in one cell. Off the cells, the last block
        // stays as it is.
        if (!mTableView->GetCellHitBy({mouse.h - image.h, mouse.v - image.v}, now) || now == last) {
            continue;
        }
        last = now;
        bool changed = false;
        STableCell walk;
        while (mTableView->GetNextCell(walk)) {
            const bool inBlock = walk.row >= std::min(cell.row, now.row) && walk.row <= std::max(cell.row, now.row) &&
                                 walk.col >= std::min(cell.col, now.col) && walk.col <= std::max(cell.col, now.col);
            // A cell is selected when the block covers it or when it was selected before the drag
            // began.
            changed = Change(walk, inBlock || before[walk.row - 1][walk.col - 1]) || changed;
        }
        if (changed) {
            mTableView->SelectionChanged();
        }
    }
    return true;
}

namespace {

template <class Grid>
void insertLines(Grid& grid, UInt32 count, TableIndexT after, std::size_t cols) {
    // after counts the lines that stay in front, so 0 inserts at the top and a value past the end
    // appends.
    const auto at = std::min<std::size_t>(after, grid.size());
    grid.insert(grid.begin() + static_cast<std::ptrdiff_t>(at), count, std::vector<bool>(cols, false));
}

}  // namespace

void LTableMultiSelector::InsertRows(UInt32 count, TableIndexT afterRow) {
    TableIndexT rows = 0;
    TableIndexT cols = 0;
    // The new rows need as many flags as the table has columns now. They start unselected, so
    // there is no selection change to report.
    mTableView->GetTableSize(rows, cols);
    insertLines(mSelection, count, afterRow, cols);
    if (!mAnchorCell.IsNullCell()) {
        mAnchorCell.row = shifted(mAnchorCell.row, afterRow + 1, 0, count);
    }
}

void LTableMultiSelector::InsertCols(UInt32 count, TableIndexT afterCol) {
    // With no rows there is nothing to widen; rows added later take their width from the table.
    for (auto& row : mSelection) {
        const auto at = std::min<std::size_t>(afterCol, row.size());
        row.insert(row.begin() + static_cast<std::ptrdiff_t>(at), count, false);
    }
    if (!mAnchorCell.IsNullCell()) {
        mAnchorCell.col = shifted(mAnchorCell.col, afterCol + 1, 0, count);
    }
}

void LTableMultiSelector::RemoveRows(UInt32 count, TableIndexT fromRow) {
    if (fromRow < 1 || fromRow > mSelection.size()) {
        return;
    }
    // Cut to the rows that exist: with 6 rows, removing 5 from row 4 gives n = 3.
    const auto n = std::min<std::size_t>(count, mSelection.size() - (fromRow - 1));
    bool changed = false;
    for (std::size_t i = 0; i < n; ++i) {
        const auto& row = mSelection[fromRow - 1 + i];
        // Selected cells have to be looked for before the erase, since afterwards nothing shows
        // whether the selection shrank.
        changed = changed || std::find(row.begin(), row.end(), true) != row.end();
    }
    mSelection.erase(mSelection.begin() + static_cast<std::ptrdiff_t>(fromRow - 1),
                     mSelection.begin() + static_cast<std::ptrdiff_t>(fromRow - 1 + n));
    if (!mAnchorCell.IsNullCell()) {
        mAnchorCell.row = shifted(mAnchorCell.row, fromRow, static_cast<UInt32>(n), 0);
        if (mAnchorCell.row == 0) {
            mAnchorCell = {};
        }
    }
    // Reported last, when the grid and the anchor already fit the smaller table.
    if (changed) {
        mTableView->SelectionChanged();
    }
}

void LTableMultiSelector::RemoveCols(UInt32 count, TableIndexT fromCol) {
    bool changed = false;
    for (auto& row : mSelection) {
        if (fromCol < 1 || fromCol > row.size()) {
            continue;
        }
        const auto n = std::min<std::size_t>(count, row.size() - (fromCol - 1));
        const auto first = row.begin() + static_cast<std::ptrdiff_t>(fromCol - 1);
        // Once a selected cell is found the search is skipped for the remaining rows, but the
        // erase below still runs for them.
        changed = changed || std::find(first, first + static_cast<std::ptrdiff_t>(n), true) != first + static_cast<std::ptrdiff_t>(n);
        row.erase(first, first + static_cast<std::ptrdiff_t>(n));
    }
    if (!mAnchorCell.IsNullCell()) {
        mAnchorCell.col = shifted(mAnchorCell.col, fromCol, count, 0);
        if (mAnchorCell.col == 0) {
            mAnchorCell = {};
        }
    }
    if (changed) {
        mTableView->SelectionChanged();
    }
}

// Takes ownership of the three regions, which ClearMarqueeRegions disposes of. The clearing has to
// come before the snapshot, because it also empties mBeforeMarquee.
void LTableMultiSelector::SetMarqueeRegions(RgnHandle oldMarquee, RgnHandle newMarquee, RgnHandle update) {
    ClearMarqueeRegions();
    mMarqueeRgns[0] = oldMarquee;
    mMarqueeRgns[1] = newMarquee;
    mMarqueeRgns[2] = update;
    mBeforeMarquee = mSelection;
}

void LTableMultiSelector::ClearMarqueeRegions() {
    for (RgnHandle& region : mMarqueeRgns) {
        if (region != nullptr) {
            DisposeRgn(region);
            // The null keeps a second call, such as the one from the destructor, from disposing of
            // the region twice.
            region = nullptr;
        }
    }
    mBeforeMarquee.clear();
}

LView* LTableMultiSelector::GetTargetView() const { return mTableView; }

void LTableMultiSelector::FocusMarqueeArea() { mTableView->FocusDraw(); }

// Cells the marquee covers are selected; cells it no longer covers go back to what they were when it started.
void LTableMultiSelector::UpdateSelection(const Rect& oldMarquee, const Rect& newMarquee) {
    if (mMarqueeRgns[0] != nullptr && mMarqueeRgns[1] != nullptr && mMarqueeRgns[2] != nullptr) {
        RectRgn(mMarqueeRgns[0], &oldMarquee);
        RectRgn(mMarqueeRgns[1], &newMarquee);
        // The XOR leaves the area that lies in exactly one of the two rectangles, that is, what
        // the marquee gained or lost. It is built only when all three regions exist.
        XorRgn(mMarqueeRgns[0], mMarqueeRgns[1], mMarqueeRgns[2]);
    }
    bool changed = false;
    STableCell cell;
    while (mTableView->GetNextCell(cell)) {
        SInt32 left = 0;
        SInt32 top = 0;
        SInt32 right = 0;
        SInt32 bottom = 0;
        mTableView->GetImageCellBounds(cell, left, top, right, bottom);
        // The comparisons are strict, so touching an edge isn't enough: a cell from 0 to 50 isn't
        // covered by a marquee whose left side is 50.
        const bool covered = left < newMarquee.right && right > newMarquee.left && top < newMarquee.bottom &&
                             bottom > newMarquee.top;
        bool before = false;
        // The snapshot may be empty or smaller than the table; cells it doesn't hold count as
        // unselected before the marquee.
        if (cell.row <= mBeforeMarquee.size() && cell.col <= mBeforeMarquee[cell.row - 1].size()) {
            before = mBeforeMarquee[cell.row - 1][cell.col - 1];
        }
        changed = Change(cell, covered || before) || changed;
    }
    if (changed) {
        mTableView->SelectionChanged();
    }
}

// --- whole rows ---

bool LOutlineRowSelector::CellIsSelected(const STableCell& cell) const { return Flag(cell.row, 1); }

void LOutlineRowSelector::SelectCell(const STableCell& cell) {
    if (Change(STableCell(cell.row, 1), true)) {
        mAnchorCell = STableCell(cell.row, 1);
        mTableView->SelectionChanged();
    }
}

void LOutlineRowSelector::UnselectCell(const STableCell& cell) {
    LTableMultiSelector::UnselectCell(STableCell(cell.row, 1));
}

void LOutlineRowSelector::ClickSelect(const STableCell& cell, const SMouseDownEvent& event) {
    // Moving the click to column 1 puts the anchor there too. A shift-click block is then one
    // column wide and holds just the cells that Change accepts.
    LTableMultiSelector::ClickSelect(STableCell(cell.row, 1), event);
}

bool LOutlineRowSelector::Change(const STableCell& cell, bool selected) {
    // A walk over the whole table changes a row once, at column 1, and gets false for its other
    // cells. The row is checked instead of the cell.
    if (cell.col != 1 || !mTableView->IsValidRow(cell.row) || Flag(cell.row, 1) == selected) {
        return false;
    }
    SetFlag(cell.row, 1, selected);
    HiliteRow(cell.row, selected);
    return true;
}

void LOutlineRowSelector::HiliteRow(TableIndexT row, bool hilite) {
    TableIndexT rows = 0;
    TableIndexT cols = 0;
    mTableView->GetTableSize(rows, cols);
    for (TableIndexT col = 1; col <= cols; ++col) {
        mTableView->HiliteCell(STableCell(row, col), hilite);
    }
}
