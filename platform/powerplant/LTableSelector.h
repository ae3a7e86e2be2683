// Which cells of a table are selected and how a click changes that. LTableSingleSelector keeps at most one
// selected cell; LTableMultiSelector keeps any set, with an anchor cell from which a shift-click selects a block and
// a command-click toggling one cell. Selectors highlight what they change and tell the table (SelectionChanged).
#pragma once

#include <vector>

#include "LMarqueeTask.h"
#include "UTableHelpers.h"

class LTableView;

class LTableSelector {
public:
    explicit LTableSelector(LTableView* table) : mTableView(table) {}
    LTableSelector(const LTableSelector&) = delete;
    LTableSelector& operator=(const LTableSelector&) = delete;
    virtual ~LTableSelector() = default;

    virtual bool CellIsSelected(const STableCell& cell) const = 0;
    // (0, 0) when nothing is selected.
    virtual STableCell GetFirstSelectedCell() const;
    virtual TableIndexT GetFirstSelectedRow() const { return GetFirstSelectedCell().row; }
    virtual void SelectCell(const STableCell& cell) = 0;
    virtual void SelectAllCells() = 0;
    virtual void UnselectCell(const STableCell& cell) = 0;
    virtual void UnselectAllCells() = 0;
    // A press on the cell: changes the selection as the modifiers say.
    virtual void ClickSelect(const STableCell& cell, const SMouseDownEvent& event);
    // A press that goes on while the mouse moves; true when the selector took care of the drag.
    virtual bool DragSelect(const STableCell& cell, const SMouseDownEvent& event);

    // The table tells its selector of every change of its size.
    virtual void InsertRows(UInt32 count, TableIndexT afterRow) = 0;
    virtual void InsertCols(UInt32 count, TableIndexT afterCol) = 0;
    virtual void RemoveRows(UInt32 count, TableIndexT fromRow) = 0;
    virtual void RemoveCols(UInt32 count, TableIndexT fromCol) = 0;

    LTableView* GetTableView() const { return mTableView; }

protected:
    LTableView* mTableView;
};

class LTableSingleSelector : public LTableSelector {
public:
    explicit LTableSingleSelector(LTableView* table) : LTableSelector(table) {}

    bool CellIsSelected(const STableCell& cell) const override;
    STableCell GetFirstSelectedCell() const override { return mSelectedCell; }
    void SelectCell(const STableCell& cell) override;
    // One cell at most: selecting all selects nothing new.
    void SelectAllCells() override {}
    void UnselectCell(const STableCell& cell) override;
    void UnselectAllCells() override;
    void InsertRows(UInt32 count, TableIndexT afterRow) override;
    void InsertCols(UInt32 count, TableIndexT afterCol) override;
    void RemoveRows(UInt32 count, TableIndexT fromRow) override;
    void RemoveCols(UInt32 count, TableIndexT fromCol) override;

private:
    STableCell mSelectedCell;
};

class LTableMultiSelector : public LTableSelector, public LMarqueeReceiver {
public:
    explicit LTableMultiSelector(LTableView* table);
    ~LTableMultiSelector() override;

    bool CellIsSelected(const STableCell& cell) const override;
    void SelectCell(const STableCell& cell) override;
    void SelectAllCells() override;
    void UnselectCell(const STableCell& cell) override;
    void UnselectAllCells() override;
    // Selects every cell of the rectangle the two cells span (each may be either corner).
    virtual void SelectCellBlock(const STableCell& cellA, const STableCell& cellB);
    // Plain: the cell alone becomes the selection and the anchor; shift: the block from the anchor to the cell;
    // command: the cell toggles and becomes the anchor.
    void ClickSelect(const STableCell& cell, const SMouseDownEvent& event) override;
    // While the button is held, the block from the pressed cell to the cell under the mouse joins the selection
    // the press left.
    bool DragSelect(const STableCell& cell, const SMouseDownEvent& event) override;
    const STableCell& GetAnchorCell() const { return mAnchorCell; }
    void SetAnchorCell(const STableCell& cell) { mAnchorCell = cell; }

    void InsertRows(UInt32 count, TableIndexT afterRow) override;
    void InsertCols(UInt32 count, TableIndexT afterCol) override;
    void RemoveRows(UInt32 count, TableIndexT fromRow) override;
    void RemoveCols(UInt32 count, TableIndexT fromCol) override;

    // The marquee: the regions it draws with, which a drag selection makes and gives back.
    void SetMarqueeRegions(RgnHandle oldMarquee, RgnHandle newMarquee, RgnHandle update);
    void ClearMarqueeRegions();
    LView* GetTargetView() const override;
    void UpdateSelection(const Rect& oldMarquee, const Rect& newMarquee) override;
    void FocusMarqueeArea() override;

protected:
    // One flag per cell, row by row.
    bool Flag(TableIndexT row, TableIndexT col) const;
    void SetFlag(TableIndexT row, TableIndexT col, bool selected);
    // Selects or unselects without telling the table; true when the cell changed.
    virtual bool Change(const STableCell& cell, bool selected);

    std::vector<std::vector<bool>> mSelection;  // [row - 1][col - 1]
    STableCell mAnchorCell;
    RgnHandle mMarqueeRgns[3] = {nullptr, nullptr, nullptr};
    // The selection when the marquee started; cells it leaves go back to this.
    std::vector<std::vector<bool>> mBeforeMarquee;
};

// Selects whole rows of an outline table: cell (row, 1) stands for the row, and every cell of a selected row
// counts as selected.
class LOutlineRowSelector : public LTableMultiSelector {
public:
    explicit LOutlineRowSelector(LTableView* table) : LTableMultiSelector(table) {}

    bool CellIsSelected(const STableCell& cell) const override;
    void SelectCell(const STableCell& cell) override;
    void UnselectCell(const STableCell& cell) override;
    void ClickSelect(const STableCell& cell, const SMouseDownEvent& event) override;
    // Highlights (or unhighlights) every cell of the row.
    virtual void HiliteRow(TableIndexT row, bool hilite);

protected:
    // Only cell (row, 1) carries a row's state; the other cells of the row change nothing.
    bool Change(const STableCell& cell, bool selected) override;
};
