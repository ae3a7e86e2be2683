// A table whose rows are outline items. Items are inserted under a parent (or at the first level) after a sibling;
// removing an item removes its sub items with it. A new outline table selects whole rows (LOutlineRowSelector) and
// has rows of 16 pixels.
#pragma once

#include <vector>

#include "LOutlineItem.h"
#include "LTableView.h"

class LOutlineTable : public LTableView {
public:
    static constexpr ClassIDT class_ID = 0x6F746162;  // 'otab'

    LOutlineTable();
    LOutlineTable(const SPaneInfo& paneInfo, const SViewInfo& viewInfo);
    // From a layout: the table's data.
    explicit LOutlineTable(LStream* stream);
    ~LOutlineTable() override;

    // The table owns the item. afterItem null: the first of the parent's items. The item gets a row when its
    // parent (if any) shows its sub items; the image is resized unless adjustImageSize is false.
    virtual void InsertItem(LOutlineItem* item, LOutlineItem* superItem, LOutlineItem* afterItem, bool refresh = true,
                            bool adjustImageSize = true);
    // Removes and deletes the item and its sub items.
    virtual void RemoveItem(LOutlineItem* item, bool refresh = true, bool adjustImageSize = true);
    void RemoveAllItems(bool refresh = true);

    // The item of a row; null for a row without one.
    LOutlineItem* FindItemForRow(TableIndexT row) const;
    // The item's row; 0 while it has none.
    TableIndexT FindRowForItem(const LOutlineItem* item) const;
    const std::vector<LOutlineItem*>& GetFirstLevelItems() const { return mFirstLevelItems; }

    void ClickCell(const STableCell& cell, const SMouseDownEvent& event) override;
    // The first row whose column-1 text begins with the bytes (letters in either case); else the cell data.
    bool FindCellData(STableCell& outCell, const void* data, UInt32 dataSize) const override;

protected:
    void DrawCell(const STableCell& cell, const Rect& localCellRect) override;
    // Cells whose item does not show the selection are not highlighted.
    void HiliteCellActively(const STableCell& cell, bool hilite) override;
    void HiliteCellInactively(const STableCell& cell, bool hilite) override;

private:
    friend class LOutlineItem;
    void InitOutlineTable();
    // Rows for the item and its shown sub items, after the row; the number of rows made.
    UInt32 ShowRows(LOutlineItem* item, TableIndexT afterRow, bool refresh);
    UInt32 CountShownRows(const LOutlineItem* item) const;
    bool ShowsSubItems(const LOutlineItem* item) const;
    void ExpandItem(LOutlineItem* item);
    void CollapseItem(LOutlineItem* item);
    bool ItemShowsSelection(const STableCell& cell) const;

    std::vector<LOutlineItem*> mFirstLevelItems;
    std::vector<LOutlineItem*> mRowItems;  // [row - 1]
};
