// Where a table's cells lie. LTableMultiGeometry keeps a width per column and a height per row (new ones take the
// defaults); LTablePaneHostingGeometry also keeps one pane per cell, moves it with its cell when rows or columns
// come and go or change size, and deletes it with its cell.
#pragma once

#include <map>
#include <vector>

#include "UTableHelpers.h"

class LTableView;
class LPane;

class LTableGeometry {
public:
    explicit LTableGeometry(LTableView* table) : mTableView(table) {}
    LTableGeometry(const LTableGeometry&) = delete;
    LTableGeometry& operator=(const LTableGeometry&) = delete;
    virtual ~LTableGeometry() = default;

    virtual void GetImageCellBounds(const STableCell& cell, SInt32& left, SInt32& top, SInt32& right,
                                    SInt32& bottom) const = 0;
    virtual TableIndexT GetRowHitBy(SInt32 imageV) const = 0;
    virtual TableIndexT GetColHitBy(SInt32 imageH) const = 0;
    virtual void GetTableDimensions(UInt32& width, UInt32& height) const = 0;
    virtual UInt16 GetColWidth(TableIndexT col) const = 0;
    virtual void SetColWidth(UInt16 width, TableIndexT fromCol, TableIndexT toCol) = 0;
    virtual UInt16 GetRowHeight(TableIndexT row) const = 0;
    virtual void SetRowHeight(UInt16 height, TableIndexT fromRow, TableIndexT toRow) = 0;

    // The table tells its geometry of every change of its size.
    virtual void InsertRows(UInt32 count, TableIndexT afterRow) = 0;
    virtual void InsertCols(UInt32 count, TableIndexT afterCol) = 0;
    virtual void RemoveRows(UInt32 count, TableIndexT fromRow) = 0;
    virtual void RemoveCols(UInt32 count, TableIndexT fromCol) = 0;

protected:
    LTableView* mTableView;
};

class LTableMultiGeometry : public LTableGeometry {
public:
    LTableMultiGeometry(LTableView* table, UInt16 colWidth, UInt16 rowHeight);

    void GetImageCellBounds(const STableCell& cell, SInt32& left, SInt32& top, SInt32& right,
                            SInt32& bottom) const override;
    TableIndexT GetRowHitBy(SInt32 imageV) const override;
    TableIndexT GetColHitBy(SInt32 imageH) const override;
    void GetTableDimensions(UInt32& width, UInt32& height) const override;
    UInt16 GetColWidth(TableIndexT col) const override;
    void SetColWidth(UInt16 width, TableIndexT fromCol, TableIndexT toCol) override;
    UInt16 GetRowHeight(TableIndexT row) const override;
    void SetRowHeight(UInt16 height, TableIndexT fromRow, TableIndexT toRow) override;
    void InsertRows(UInt32 count, TableIndexT afterRow) override;
    void InsertCols(UInt32 count, TableIndexT afterCol) override;
    void RemoveRows(UInt32 count, TableIndexT fromRow) override;
    void RemoveCols(UInt32 count, TableIndexT fromCol) override;

protected:
    std::vector<UInt16> mColWidths;
    std::vector<UInt16> mRowHeights;
    UInt16 mDefaultColWidth;
    UInt16 mDefaultRowHeight;
};

class LTablePaneHostingGeometry : public LTableMultiGeometry {
public:
    LTablePaneHostingGeometry(LTableView* table, UInt16 colWidth, UInt16 rowHeight);
    ~LTablePaneHostingGeometry() override;

    // The pane that the cell holds (not the table's sub pane yet: the caller puts it inside), or null.
    void SetCellPane(const STableCell& cell, LPane* pane);
    LPane* GetCellPane(const STableCell& cell) const;

    void SetColWidth(UInt16 width, TableIndexT fromCol, TableIndexT toCol) override;
    void SetRowHeight(UInt16 height, TableIndexT fromRow, TableIndexT toRow) override;
    void InsertRows(UInt32 count, TableIndexT afterRow) override;
    void InsertCols(UInt32 count, TableIndexT afterCol) override;
    void RemoveRows(UInt32 count, TableIndexT fromRow) override;
    void RemoveCols(UInt32 count, TableIndexT fromCol) override;

private:
    // Every pane to its cell's top-left.
    void PlacePanes() const;
    std::map<std::pair<TableIndexT, TableIndexT>, LPane*> mPanes;
};
