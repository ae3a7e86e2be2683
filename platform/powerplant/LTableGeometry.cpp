/*
 * Keeps the width of each column and the height of each row in a list, and works out cell bounds,
 * hits and the table's size by adding them up. Rows and columns count from 1, so number n is entry
 * n - 1. The pane-hosting kind lets its base change the lists first, then renumbers its panes,
 * then places them. That order matters, because placing reads both the new sizes and the new
 * numbers.
 */
#include "LTableGeometry.h"

#include <algorithm>

#include "LTableView.h"

namespace {

template <class T>
void insertAt(std::vector<T>& items, UInt32 count, TableIndexT after, T value) {
    // The number of the entry to insert after is also the 0-based place of the new one: 0 inserts
    // at the front, and a number past the end appends.
    const auto at = std::min<std::size_t>(after, items.size());
    items.insert(items.begin() + static_cast<std::ptrdiff_t>(at), count, value);
}

template <class T>
void removeAt(std::vector<T>& items, UInt32 count, TableIndexT from) {
    if (from < 1 || from > items.size()) {
        return;
    }
    const auto first = items.begin() + static_cast<std::ptrdiff_t>(from - 1);
    // Trims the count to what is there: removing 10 from number 4 of 5 entries takes 2.
    const auto n = std::min<std::size_t>(count, items.size() - (from - 1));
    items.erase(first, first + static_cast<std::ptrdiff_t>(n));
}

// The distance from the start to the near edge of an entry: with sizes 10, 20, 30, index 3 gives
// 30. An index past the last gives the total.
SInt32 sumBefore(const std::vector<UInt16>& sizes, TableIndexT index) {
    SInt32 sum = 0;
    for (TableIndexT i = 1; i < index && i <= sizes.size(); ++i) {
        sum += sizes[i - 1];
    }
    return sum;
}

// The 1-based index whose span holds the coordinate; 0 when none does.
TableIndexT hit(const std::vector<UInt16>& sizes, SInt32 at) {
    if (at < 0) {
        return 0;
    }
    SInt32 edge = 0;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        edge += sizes[i];
        // The far edge belongs to the next entry: with sizes 10 and 20, 9 hits 1, 10 hits 2 and 30
        // hits nothing. An entry of size 0 cannot be hit.
        if (at < edge) {
            return static_cast<TableIndexT>(i + 1);
        }
    }
    return 0;
}

void setRange(std::vector<UInt16>& sizes, UInt16 value, TableIndexT from, TableIndexT to) {
    // A range reaching outside the list is cut to it, so 0 starts at the first entry and a large
    // end stops at the last.
    for (TableIndexT i = std::max<TableIndexT>(from, 1); i <= to && i <= sizes.size(); ++i) {
        sizes[i - 1] = value;
    }
}

}  // namespace

LTableMultiGeometry::LTableMultiGeometry(LTableView* table, UInt16 colWidth, UInt16 rowHeight)
    : LTableGeometry(table), mDefaultColWidth(colWidth), mDefaultRowHeight(rowHeight) {
    TableIndexT rows = 0;
    TableIndexT cols = 0;
    // The rows and columns the table already has start at the default sizes; without a table both
    // lists start empty.
    if (table != nullptr) {
        table->GetTableSize(rows, cols);
    }
    mRowHeights.assign(rows, rowHeight);
    mColWidths.assign(cols, colWidth);
}

void LTableMultiGeometry::GetImageCellBounds(const STableCell& cell, SInt32& left, SInt32& top, SInt32& right,
                                             SInt32& bottom) const {
    left = sumBefore(mColWidths, cell.col);
    top = sumBefore(mRowHeights, cell.row);
    // A column or row that does not exist has size 0, so such a cell comes out with no width or no
    // height.
    right = left + GetColWidth(cell.col);
    bottom = top + GetRowHeight(cell.row);
}

TableIndexT LTableMultiGeometry::GetRowHitBy(SInt32 imageV) const { return hit(mRowHeights, imageV); }

TableIndexT LTableMultiGeometry::GetColHitBy(SInt32 imageH) const { return hit(mColWidths, imageH); }

void LTableMultiGeometry::GetTableDimensions(UInt32& width, UInt32& height) const {
    // One past the last index makes the sum take in every column.
    width = static_cast<UInt32>(sumBefore(mColWidths, static_cast<TableIndexT>(mColWidths.size() + 1)));
    height = static_cast<UInt32>(sumBefore(mRowHeights, static_cast<TableIndexT>(mRowHeights.size() + 1)));
}

UInt16 LTableMultiGeometry::GetColWidth(TableIndexT col) const {
    return col >= 1 && col <= mColWidths.size() ? mColWidths[col - 1] : 0;
}

void LTableMultiGeometry::SetColWidth(UInt16 width, TableIndexT fromCol, TableIndexT toCol) {
    setRange(mColWidths, width, fromCol, toCol);
}

UInt16 LTableMultiGeometry::GetRowHeight(TableIndexT row) const {
    return row >= 1 && row <= mRowHeights.size() ? mRowHeights[row - 1] : 0;
}

void LTableMultiGeometry::SetRowHeight(UInt16 height, TableIndexT fromRow, TableIndexT toRow) {
    setRange(mRowHeights, height, fromRow, toRow);
}

void LTableMultiGeometry::InsertRows(UInt32 count, TableIndexT afterRow) {
    insertAt(mRowHeights, count, afterRow, mDefaultRowHeight);
}

void LTableMultiGeometry::InsertCols(UInt32 count, TableIndexT afterCol) {
    insertAt(mColWidths, count, afterCol, mDefaultColWidth);
}

void LTableMultiGeometry::RemoveRows(UInt32 count, TableIndexT fromRow) { removeAt(mRowHeights, count, fromRow); }

void LTableMultiGeometry::RemoveCols(UInt32 count, TableIndexT fromCol) { removeAt(mColWidths, count, fromCol); }

LTablePaneHostingGeometry::LTablePaneHostingGeometry(LTableView* table, UInt16 colWidth, UInt16 rowHeight)
    : LTableMultiGeometry(table, colWidth, rowHeight) {}

// The panes are the table's sub panes; the table deletes them with itself.
LTablePaneHostingGeometry::~LTablePaneHostingGeometry() = default;

// Null takes the cell's entry out of the map. Neither that nor replacing a pane deletes the
// earlier one.
void LTablePaneHostingGeometry::SetCellPane(const STableCell& cell, LPane* pane) {
    const auto key = std::make_pair(cell.row, cell.col);
    if (pane == nullptr) {
        mPanes.erase(key);
    } else {
        mPanes[key] = pane;
    }
}

LPane* LTablePaneHostingGeometry::GetCellPane(const STableCell& cell) const {
    const auto found = mPanes.find(std::make_pair(cell.row, cell.col));
    return found == mPanes.end() ? nullptr : found->second;
}

void LTablePaneHostingGeometry::PlacePanes() const {
    for (const auto& [key, pane] : mPanes) {
        SInt32 left = 0;
        SInt32 top = 0;
        SInt32 right = 0;
        SInt32 bottom = 0;
        GetImageCellBounds(STableCell(key.first, key.second), left, top, right, bottom);
        // Only the position follows the cell; the cell's right and bottom are not used, so no size
        // is passed on.
        pane->PlaceInSuperImageAt(left, top, false);
    }
}

void LTablePaneHostingGeometry::SetColWidth(UInt16 width, TableIndexT fromCol, TableIndexT toCol) {
    LTableMultiGeometry::SetColWidth(width, fromCol, toCol);
    // A new width moves the left edge of every later column, so panes outside the changed range
    // need placing too.
    PlacePanes();
}

void LTablePaneHostingGeometry::SetRowHeight(UInt16 height, TableIndexT fromRow, TableIndexT toRow) {
    LTableMultiGeometry::SetRowHeight(height, fromRow, toRow);
    PlacePanes();
}

namespace {

// Moves the panes whose row (or column) lies past `after` by `delta`; panes of removed cells are deleted.
using PaneMap = std::map<std::pair<TableIndexT, TableIndexT>, LPane*>;

// Works on rows or columns, whichever half of the key is chosen. Removing 2 from 3 deletes the
// panes at 3 and 4 and turns 5 into 3; inserting 2 with first at 3 turns 3 into 5.
void shiftPanes(PaneMap& panes, bool rows, TableIndexT first, UInt32 removed, UInt32 inserted) {
    // A new map is filled because renumbering in place could overwrite a pane not yet moved: 3
    // becoming 4 while the old 4 is still there.
    PaneMap moved;
    for (auto& [key, pane] : panes) {
        TableIndexT index = rows ? key.first : key.second;
        if (removed > 0 && index >= first && index < first + removed) {
            delete pane;
            continue;
        }
        if (index >= first) {
            // After a removal only indexes of at least first + removed get here, so the unsigned
            // subtraction does not go below first.
            index = index + inserted - removed;
        }
        moved[rows ? std::make_pair(index, key.second) : std::make_pair(key.first, index)] = pane;
    }
    panes.swap(moved);
}

}  // namespace

void LTablePaneHostingGeometry::InsertRows(UInt32 count, TableIndexT afterRow) {
    LTableMultiGeometry::InsertRows(count, afterRow);
    // The row inserted after keeps its number; the one following it is the first to move.
    shiftPanes(mPanes, true, afterRow + 1, 0, count);
    PlacePanes();
}

void LTablePaneHostingGeometry::InsertCols(UInt32 count, TableIndexT afterCol) {
    LTableMultiGeometry::InsertCols(count, afterCol);
    shiftPanes(mPanes, false, afterCol + 1, 0, count);
    PlacePanes();
}

void LTablePaneHostingGeometry::RemoveRows(UInt32 count, TableIndexT fromRow) {
    LTableMultiGeometry::RemoveRows(count, fromRow);
    shiftPanes(mPanes, true, fromRow, count, 0);
    PlacePanes();
}

void LTablePaneHostingGeometry::RemoveCols(UInt32 count, TableIndexT fromCol) {
    LTableMultiGeometry::RemoveCols(count, fromCol);
    // Takes the same start and count as the base call, so that the panes stay matched to the
    // remaining columns.
    shiftPanes(mPanes, false, fromCol, count, 0);
    PlacePanes();
}
