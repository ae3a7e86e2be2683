// Selection policies for outline tables that select whole rows (cell (row, 1) stands for its row): one row at a
// time; a row only when it is not yet selected; one contiguous block of rows with drag selection.
#pragma once

#include "LTableSelector.h"

class COutlineSingleRowSelector : public LOutlineRowSelector {
public:
    explicit COutlineSingleRowSelector(LTableView* table) : LOutlineRowSelector(table) {}

    // The previous row goes before the new one comes.
    void SelectCell(const STableCell& cell) override;
    void SelectAllCells() override {}
    // A drag selects nothing beyond the pressed row.
    bool DragSelect(const STableCell&, const SMouseDownEvent&) override { return true; }
};

class CTableSingleRowSelector : public LOutlineRowSelector {
public:
    explicit CTableSingleRowSelector(LTableView* table) : LOutlineRowSelector(table) {}

    // Selects and highlights a valid row that is not yet selected; unselects nothing.
    void SelectCell(const STableCell& cell) override;
};

class COutlineBlockRowSelector : public LOutlineRowSelector {
public:
    explicit COutlineBlockRowSelector(LTableView* table) : LOutlineRowSelector(table) {}

    // Selecting a row next to a selected anchor completes the block between them.
    void SelectCell(const STableCell& cell) override;
    // Rows between the cell and the anchor go with it, so that what stays selected is still one block.
    void UnselectCell(const STableCell& cell) override;
    // A marquee drag: the marquee alone decides the selection while it runs.
    bool DragSelect(const STableCell& cell, const SMouseDownEvent& event) override;
    // The last row of the run of selected rows that starts at the cell's row.
    STableCell GetLastSelectedCell(const STableCell& cell) const;

private:
    bool mDragging = false;
};
