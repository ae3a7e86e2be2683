/*
 * Maps a tree of outline items onto the rows of a table. The tree holds every item, while
 * mRowItems lists the items that have a row at present, in row order, so that row n is entry n -
 * 1. Inserting, removing, expanding and collapsing change this list first and then tell the base
 * table through InsertRows or RemoveRows; the two must stay in step. Drawing, clicks, searches and
 * highlighting look up the item for a row and ask it. Items passed to InsertItem belong to the
 * table, which deletes them.
 */
#include "LOutlineTable.h"

#include <algorithm>

#include "LTableGeometry.h"
#include "LString.h"
#include "LTableSelector.h"

namespace {

constexpr UInt16 kDefaultColWidth = 100;
constexpr UInt16 kDefaultRowHeight = 16;

// Keeps the image as it is for a scope when asked, without resizing it at the end.
class StDeferImage {
public:
    // An inner scope can switch deferral on but not off, so it can't end a deferral that an outer
    // scope began.
    StDeferImage(bool& flag, bool defer) : mFlag(flag), mWas(flag) { mFlag = mFlag || defer; }
    ~StDeferImage() { mFlag = mWas; }
    StDeferImage(const StDeferImage&) = delete;
    StDeferImage& operator=(const StDeferImage&) = delete;

private:
    bool& mFlag;
    bool mWas;
};

}  // namespace

LOutlineTable::LOutlineTable() { InitOutlineTable(); }

LOutlineTable::LOutlineTable(const SPaneInfo& paneInfo, const SViewInfo& viewInfo) : LTableView(paneInfo, viewInfo) {
    InitOutlineTable();
}

LOutlineTable::LOutlineTable(LStream* stream) : LTableView(stream) { InitOutlineTable(); }

LOutlineTable::~LOutlineTable() {
    // Deleting the first level is enough, because each item deletes its own sub items.
    for (LOutlineItem* item : mFirstLevelItems) {
        delete item;
    }
}

void LOutlineTable::InitOutlineTable() {
    SetTableGeometry(new LTableMultiGeometry(this, kDefaultColWidth, kDefaultRowHeight));
    SetTableSelector(new LOutlineRowSelector(this));
}

bool LOutlineTable::ShowsSubItems(const LOutlineItem* item) const {
    // An expanded item may itself be hidden under a collapsed parent; it then has no row, and its
    // sub items have none either.
    return item->mExpanded && FindRowForItem(item) != 0;
}

// Counts the item and what its expanded flags show beneath it, whether or not it has a row now. An
// expanded item with two subs, one of them expanded with three plain subs, counts 1 + 1 + 1 + 3 =
// 6.
UInt32 LOutlineTable::CountShownRows(const LOutlineItem* item) const {
    UInt32 rows = 1;
    if (item->mExpanded) {
        for (const LOutlineItem* sub : item->mSubItems) {
            rows += CountShownRows(sub);
        }
    }
    return rows;
}

namespace {

// Lists a parent before its sub items, by the same rule as CountShownRows, so both agree on the
// number of rows.
void flatten(LOutlineItem* item, std::vector<LOutlineItem*>& rows) {
    rows.push_back(item);
    if (item->IsExpanded()) {
        for (LOutlineItem* sub : item->GetSubItems()) {
            flatten(sub, rows);
        }
    }
}

}  // namespace

// Inserts the item and its shown descendants after the given row; 0 puts them at the top. The
// result is the number of rows added, which ExpandItem uses to place the next sibling.
UInt32 LOutlineTable::ShowRows(LOutlineItem* item, TableIndexT afterRow, bool refresh) {
    std::vector<LOutlineItem*> rows;
    flatten(item, rows);
    const auto at = std::min<std::size_t>(afterRow, mRowItems.size());
    // The list is filled before InsertRows, so a lookup made during that call already finds the
    // new items.
    mRowItems.insert(mRowItems.begin() + static_cast<std::ptrdiff_t>(at), rows.begin(), rows.end());
    InsertRows(static_cast<UInt32>(rows.size()), afterRow, nullptr, 0, refresh);
    return static_cast<UInt32>(rows.size());
}

void LOutlineTable::InsertItem(LOutlineItem* item, LOutlineItem* superItem, LOutlineItem* afterItem, bool refresh,
                               bool adjustImageSize) {
    if (item == nullptr) {
        return;
    }
    StDeferImage defer(mDeferAdjustment, !adjustImageSize);
    item->mOutlineTable = this;
    item->mSuperItem = superItem;
    // Just this item's depth is set here; sub items get theirs when they are inserted under it.
    item->mIndentDepth = superItem != nullptr ? superItem->mIndentDepth + 1 : 0;
    std::vector<LOutlineItem*>& siblings = superItem != nullptr ? superItem->mSubItems : mFirstLevelItems;
    // A null afterItem makes the item the first among its siblings; an afterItem not found among
    // them makes it the last.
    std::size_t position = 0;
    if (afterItem != nullptr) {
        const auto found = std::find(siblings.begin(), siblings.end(), afterItem);
        position = found == siblings.end() ? siblings.size() : static_cast<std::size_t>(found - siblings.begin()) + 1;
    }
    siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(position), item);
    // The item is now in the tree and needs no row yet; ShowRows adds it when its parents are
    // opened.
    if (superItem != nullptr && !ShowsSubItems(superItem)) {
        return;
    }
    // The row after the previous sibling and everything it shows, or right after the parent.
    TableIndexT afterRow = superItem != nullptr ? FindRowForItem(superItem) : 0;
    if (position > 0) {
        const LOutlineItem* previous = siblings[position - 1];
        // A previous sibling at row 4 that shows 3 rows covers rows 4 to 6, so the new item goes
        // after row 4 + 3 - 1 = 6.
        afterRow = FindRowForItem(previous) + CountShownRows(previous) - 1;
    }
    ShowRows(item, afterRow, refresh);
}

void LOutlineTable::RemoveItem(LOutlineItem* item, bool refresh, bool adjustImageSize) {
    // An item that belongs to another table, or to none, is left alone and not deleted.
    if (item == nullptr || item->mOutlineTable != this) {
        return;
    }
    {
        StDeferImage defer(mDeferAdjustment, !adjustImageSize);
        const TableIndexT row = FindRowForItem(item);
        if (row != 0) {
            // Counted while the item is still whole, so the rows of its shown descendants go with
            // it.
            const UInt32 count = CountShownRows(item);
            mRowItems.erase(mRowItems.begin() + static_cast<std::ptrdiff_t>(row - 1),
                            mRowItems.begin() + static_cast<std::ptrdiff_t>(row - 1 + count));
            RemoveRows(count, row, refresh);
        }
        std::vector<LOutlineItem*>& siblings =
            item->mSuperItem != nullptr ? item->mSuperItem->mSubItems : mFirstLevelItems;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), item), siblings.end());
    }
    // The item is out of both lists by now, so neither keeps a pointer to it. Its sub items are
    // deleted along with it.
    delete item;
}

void LOutlineTable::RemoveAllItems(bool refresh) {
    while (!mFirstLevelItems.empty()) {
        // RemoveItem shortens the list each time, which ends the loop. Working from the back
        // leaves the rows of the remaining items where they are.
        RemoveItem(mFirstLevelItems.back(), refresh, true);
    }
}

LOutlineItem* LOutlineTable::FindItemForRow(TableIndexT row) const {
    return row >= 1 && row <= mRowItems.size() ? mRowItems[row - 1] : nullptr;
}

// Searches from the top, so the cost grows with the number of rows. The result 0 means the item
// has no row.
TableIndexT LOutlineTable::FindRowForItem(const LOutlineItem* item) const {
    const auto found = std::find(mRowItems.begin(), mRowItems.end(), item);
    return found == mRowItems.end() ? 0 : static_cast<TableIndexT>(found - mRowItems.begin()) + 1;
}

void LOutlineTable::ExpandItem(LOutlineItem* item) {
    if (item->mExpanded || !item->CanExpand()) {
        return;
    }
    // The flag is set even when the item has no row, so its sub items appear once its parents are
    // opened.
    item->mExpanded = true;
    const TableIndexT row = FindRowForItem(item);
    if (row == 0) {
        return;
    }
    TableIndexT after = row;
    for (LOutlineItem* sub : item->mSubItems) {
        // Each sub may bring rows of its own. For an item at row 2 whose first sub shows 3 rows,
        // the second sub goes after row 5.
        after += ShowRows(sub, after, true);
    }
}

void LOutlineTable::CollapseItem(LOutlineItem* item) {
    if (!item->mExpanded) {
        return;
    }
    const TableIndexT row = FindRowForItem(item);
    // Must be counted before the flag is cleared, or CountShownRows would answer 1 and no rows
    // would go. The item's own row is left out: at row 2 with a count of 4, rows 3 to 5 are
    // removed. Expanded descendants keep their flags and show again as they were.
    const UInt32 shown = row != 0 ? CountShownRows(item) - 1 : 0;
    item->mExpanded = false;
    if (shown > 0) {
        mRowItems.erase(mRowItems.begin() + static_cast<std::ptrdiff_t>(row),
                        mRowItems.begin() + static_cast<std::ptrdiff_t>(row + shown));
        RemoveRows(shown, row + 1, true);
    }
}

void LOutlineTable::ClickCell(const STableCell& cell, const SMouseDownEvent& event) {
    if (LOutlineItem* item = FindItemForRow(cell.row)) {
        item->ClickCell(cell, event);
    }
}

void LOutlineTable::DrawCell(const STableCell& cell, const Rect& localCellRect) {
    if (LOutlineItem* item = FindItemForRow(cell.row)) {
        item->DrawCell(cell, localCellRect);
    }
}

bool LOutlineTable::FindCellData(STableCell& outCell, const void* data, UInt32 dataSize) const {
    // A Pascal string holds at most 255 characters, so longer data can't match and the length fits
    // a UInt8.
    if (data != nullptr && dataSize > 0 && dataSize < 256) {
        const auto length = static_cast<UInt8>(dataSize);
        for (TableIndexT row = 1; row <= mRowItems.size(); ++row) {
            SOutlineDrawContents contents;
            // Asks each item for its column 1 text, so items under a collapsed parent are not
            // found.
            mRowItems[row - 1]->GetDrawContents(STableCell(row, 1), contents);
            const UInt8 textLength = contents.outTextString[0];
            // The length test keeps the comparison within the item's text and makes this a match
            // on the beginning: "ap" finds "Apple".
            if (textLength >= length &&
                LString::CompareIgnoringCase(contents.outTextString + 1, data, length, length) == 0) {
                outCell.SetCell(row, 1);
                return true;
            }
        }
    }
    // With no match among the items, the base table's own search decides.
    return LTableView::FindCellData(outCell, data, dataSize);
}

// A row without an item counts as showing the selection, which leaves the base class's
// highlighting in place.
bool LOutlineTable::ItemShowsSelection(const STableCell& cell) const {
    LOutlineItem* item = FindItemForRow(cell.row);
    if (item == nullptr) {
        return true;
    }
    SOutlineDrawContents contents;
    item->GetDrawContents(cell, contents);
    return contents.outShowSelection;
}

void LOutlineTable::HiliteCellActively(const STableCell& cell, bool hilite) {
    // Skips just the highlight; the cell can still be selected.
    if (ItemShowsSelection(cell)) {
        LTableView::HiliteCellActively(cell, hilite);
    }
}

void LOutlineTable::HiliteCellInactively(const STableCell& cell, bool hilite) {
    if (ItemShowsSelection(cell)) {
        LTableView::HiliteCellInactively(cell, hilite);
    }
}
