// A table: a view whose image is a grid of cells. Three helpers give it its behaviour and can be swapped: the
// geometry (column widths, row heights, which cell a point hits), the selector (which cells are selected and how a
// click changes that) and the storage (the bytes kept for each cell). The table draws each visible cell with
// DrawCell and highlights the selection over it: inverted while the table is active (and, when it is a commander,
// on duty), framed while it is not. With the custom-highlight flag set the table calls HiliteCellActively and
// HiliteCellInactively for every selected cell instead, so that subclasses draw their own highlight.
#pragma once

#include "LView.h"
#include "UTableHelpers.h"

class LTableGeometry;
class LTableSelector;
class LTableStorage;

class LTableView : public LView {
public:
    static constexpr ClassIDT class_ID = 0x74616276;  // 'tabv'

    LTableView();
    LTableView(const SPaneInfo& paneInfo, const SViewInfo& viewInfo);
    // From a layout: the view's data (PPobLayout::TableView). A table from a layout starts with a
    // LTableMultiGeometry of 50 x 16 pixel cells, a LTableSingleSelector and no storage.
    explicit LTableView(LStream* stream);
    ~LTableView() override;

    // The helpers; the table owns each one it is given and deletes the one it replaces.
    void SetTableGeometry(LTableGeometry* geometry);
    LTableGeometry* GetTableGeometry() const { return mTableGeometry; }
    void SetTableSelector(LTableSelector* selector);
    LTableSelector* GetTableSelector() const { return mTableSelector; }
    void SetTableStorage(LTableStorage* storage);
    LTableStorage* GetTableStorage() const { return mTableStorage; }

    // Size. Inserting after row 0 inserts at the top; data (when given) becomes every new cell's data.
    void GetTableSize(TableIndexT& rows, TableIndexT& cols) const;
    virtual void InsertRows(UInt32 count, TableIndexT afterRow, const void* data = nullptr, UInt32 dataSize = 0,
                            bool refresh = true);
    virtual void InsertCols(UInt32 count, TableIndexT afterCol, const void* data = nullptr, UInt32 dataSize = 0,
                            bool refresh = true);
    virtual void RemoveRows(UInt32 count, TableIndexT fromRow, bool refresh = true);
    virtual void RemoveCols(UInt32 count, TableIndexT fromCol, bool refresh = true);
    virtual void RemoveAllRows(bool refresh = true);
    virtual void RemoveAllCols(bool refresh = true);

    bool IsValidRow(TableIndexT row) const { return row >= 1 && row <= mRows; }
    bool IsValidCol(TableIndexT col) const { return col >= 1 && col <= mCols; }
    bool IsValidCell(const STableCell& cell) const { return IsValidRow(cell.row) && IsValidCol(cell.col); }
    // The next cell in row order (left to right, then down); from (0, 0) the first. False after the last.
    bool GetNextCell(STableCell& cell) const;

    // Geometry.
    UInt16 GetColWidth(TableIndexT col) const;
    void SetColWidth(UInt16 width, TableIndexT fromCol, TableIndexT toCol);
    UInt16 GetRowHeight(TableIndexT row) const;
    void SetRowHeight(UInt16 height, TableIndexT fromRow, TableIndexT toRow);
    // The cell's rectangle in the image (left, top, right, bottom).
    void GetImageCellBounds(const STableCell& cell, SInt32& left, SInt32& top, SInt32& right, SInt32& bottom) const;
    // The cell's rectangle in local coordinates; false when the cell is not in the frame.
    bool GetLocalCellRect(const STableCell& cell, Rect& cellRect) const;
    // The cell at a point of the image; false outside every cell.
    bool GetCellHitBy(const SPoint32& imagePoint, STableCell& cell) const;
    // Scrolls the least that shows the whole cell (its top-left when it is larger than the frame).
    virtual void ScrollCellIntoFrame(const STableCell& cell);
    // Sets the image to the table's size.
    virtual void AdjustImageSize(bool refresh);

    // Selection, through the selector (a table without one selects nothing).
    bool CellIsSelected(const STableCell& cell) const;
    STableCell GetFirstSelectedCell() const;
    bool GetNextSelectedCell(STableCell& cell) const;
    virtual void SelectCell(const STableCell& cell);
    virtual void UnselectCell(const STableCell& cell);
    virtual void SelectAllCells();
    virtual void UnselectAllCells();
    // The selector tells the table after every change.
    virtual void SelectionChanged() {}

    // Highlighting.
    void SetCustomHilite(bool custom) { mCustomHilite = custom; }
    bool GetCustomHilite() const { return mCustomHilite; }
    virtual void HiliteSelection(bool active, bool hilite);
    virtual void HiliteCell(const STableCell& cell, bool hilite);
    // The selected cells' rectangles in local coordinates (empty when nothing selected shows).
    virtual void GetHiliteRgn(RgnHandle region) const;
    // Whether the selection shows as active (filled): the table is active, that is its window is.
    bool IsHiliteActive() const;

    // Clicks. A press with delaySelect set (a drag may follow) on a cell that is already selected keeps the
    // selection as it is, so that the whole selection can be dragged.
    virtual bool ClickSelect(const STableCell& cell, const SMouseDownEvent& event);
    virtual void ClickCell(const STableCell& cell, const SMouseDownEvent& event);
    // With drag selection a press goes on to the selector's DragSelect after the click selected.
    void SetUseDragSelect(bool use) { mUseDragSelect = use; }

    // Cell data.
    void SetCellData(const STableCell& cell, const void* data, UInt32 dataSize);
    void GetCellData(const STableCell& cell, void* data, UInt32& ioDataSize) const;
    // The first cell whose data begins with the bytes; false when none does or there is no storage.
    virtual bool FindCellData(STableCell& outCell, const void* data, UInt32 dataSize) const;

    void ResizeFrameBy(SInt16 dw, SInt16 dh, bool refresh) override;

protected:
    void DrawSelf() override;
    void ClickSelf(const SMouseDownEvent& event) override;
    // The selection's highlight changes between active and inactive.
    void ActivateSelf() override { Refresh(); }
    void DeactivateSelf() override { Refresh(); }
    virtual void DrawCell(const STableCell& cell, const Rect& localCellRect);
    virtual void HiliteCellActively(const STableCell& cell, bool hilite);
    virtual void HiliteCellInactively(const STableCell& cell, bool hilite);

    TableIndexT mRows = 0;
    TableIndexT mCols = 0;
    LTableGeometry* mTableGeometry = nullptr;
    LTableSelector* mTableSelector = nullptr;
    LTableStorage* mTableStorage = nullptr;
    bool mCustomHilite = false;
    bool mDeferAdjustment = false;  // while set, inserting and removing do not resize the image
    bool mUseDragSelect = false;

private:
    void InitTable();
};
