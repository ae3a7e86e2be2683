// The bytes a table keeps for each cell. LTableArrayStorage gives every cell the same number of bytes.
#pragma once

#include <vector>

#include "UTableHelpers.h"

class LTableView;

class LTableStorage {
public:
    explicit LTableStorage(LTableView* table) : mTableView(table) {}
    LTableStorage(const LTableStorage&) = delete;
    LTableStorage& operator=(const LTableStorage&) = delete;
    virtual ~LTableStorage() = default;

    virtual void SetCellData(const STableCell& cell, const void* data, UInt32 dataSize) = 0;
    // Copies at most ioDataSize bytes; ioDataSize becomes the size the cell holds.
    virtual void GetCellData(const STableCell& cell, void* data, UInt32& ioDataSize) const = 0;
    // The first cell in row order whose data begins with the bytes.
    virtual bool FindCellData(STableCell& outCell, const void* data, UInt32 dataSize) const = 0;

    // New cells take the data when it is given, else zero bytes.
    virtual void InsertRows(UInt32 count, TableIndexT afterRow, const void* data, UInt32 dataSize) = 0;
    virtual void InsertCols(UInt32 count, TableIndexT afterCol, const void* data, UInt32 dataSize) = 0;
    virtual void RemoveRows(UInt32 count, TableIndexT fromRow) = 0;
    virtual void RemoveCols(UInt32 count, TableIndexT fromCol) = 0;

protected:
    LTableView* mTableView;
};

class LTableArrayStorage : public LTableStorage {
public:
    LTableArrayStorage(LTableView* table, UInt32 dataSize);

    void SetCellData(const STableCell& cell, const void* data, UInt32 dataSize) override;
    void GetCellData(const STableCell& cell, void* data, UInt32& ioDataSize) const override;
    bool FindCellData(STableCell& outCell, const void* data, UInt32 dataSize) const override;
    void InsertRows(UInt32 count, TableIndexT afterRow, const void* data, UInt32 dataSize) override;
    void InsertCols(UInt32 count, TableIndexT afterCol, const void* data, UInt32 dataSize) override;
    void RemoveRows(UInt32 count, TableIndexT fromRow) override;
    void RemoveCols(UInt32 count, TableIndexT fromCol) override;

    UInt32 GetDataSize() const { return mDataSize; }

private:
    using Bytes = std::vector<UInt8>;
    Bytes Initial(const void* data, UInt32 dataSize) const;
    Bytes* Cell(const STableCell& cell);
    const Bytes* Cell(const STableCell& cell) const;

    UInt32 mDataSize;
    std::vector<std::vector<Bytes>> mCells;  // [row - 1][col - 1]
};
