/*
 * Keeps a grid of equally sized byte blocks, one for each table cell, and copies data in and out
 * of them. Cell turns a 1-based table cell into a pointer to its block, or null when the cell is
 * outside the grid, and SetCellData and GetCellData build on it. Initial makes the block that
 * inserted rows and columns start with. The grid doesn't follow the table by itself: the table has
 * to pass on its insertions and removals.
 */
#include "LTableStorage.h"

#include <algorithm>
#include <cstring>

#include "LTableView.h"

LTableArrayStorage::LTableArrayStorage(LTableView* table, UInt32 dataSize) : LTableStorage(table), mDataSize(dataSize) {
    TableIndexT rows = 0;
    TableIndexT cols = 0;
    // A null table gives an empty grid; otherwise the cells that already exist start as zero
    // bytes.
    if (table != nullptr) {
        table->GetTableSize(rows, cols);
    }
    mCells.assign(rows, std::vector<Bytes>(cols, Bytes(dataSize, 0)));
}

// Gives a block of exactly mDataSize bytes. With a size of 4, six bytes of data lose the last two,
// and two bytes are followed by two zeros.
LTableArrayStorage::Bytes LTableArrayStorage::Initial(const void* data, UInt32 dataSize) const {
    Bytes bytes(mDataSize, 0);
    if (data != nullptr) {
        std::memcpy(bytes.data(), data, std::min(dataSize, mDataSize));
    }
    return bytes;
}

// The pointer leads into the grid itself, so inserting or removing rows or columns can make it
// invalid.
LTableArrayStorage::Bytes* LTableArrayStorage::Cell(const STableCell& cell) {
    if (cell.row < 1 || cell.row > mCells.size() || cell.col < 1 || cell.col > mCells[cell.row - 1].size()) {
        return nullptr;
    }
    return &mCells[cell.row - 1][cell.col - 1];
}

const LTableArrayStorage::Bytes* LTableArrayStorage::Cell(const STableCell& cell) const {
    // Shares the range checks of the other overload; the cast is harmless because that one changes
    // nothing.
    return const_cast<LTableArrayStorage*>(this)->Cell(cell);
}

// Every cell holds the storage's size: longer data is cut, shorter data leaves the rest as it was.
void LTableArrayStorage::SetCellData(const STableCell& cell, const void* data, UInt32 dataSize) {
    Bytes* bytes = Cell(cell);
    if (bytes != nullptr && data != nullptr) {
        std::memcpy(bytes->data(), data, std::min(dataSize, mDataSize));
    }
}

void LTableArrayStorage::GetCellData(const STableCell& cell, void* data, UInt32& ioDataSize) const {
    const Bytes* bytes = Cell(cell);
    if (bytes == nullptr) {
        ioDataSize = 0;
        return;
    }
    // A null data pointer just asks for the size. With room for 2 bytes and cells of 4, two bytes
    // are copied and 4 is reported.
    if (data != nullptr) {
        std::memcpy(data, bytes->data(), std::min(ioDataSize, mDataSize));
    }
    ioDataSize = mDataSize;
}

bool LTableArrayStorage::FindCellData(STableCell& outCell, const void* data, UInt32 dataSize) const {
    // Longer data can't match, and comparing it would read past the end of a block. outCell is
    // left alone when nothing is found.
    if (data == nullptr || dataSize > mDataSize) {
        return false;
    }
    for (TableIndexT row = 1; row <= mCells.size(); ++row) {
        for (TableIndexT col = 1; col <= mCells[row - 1].size(); ++col) {
            if (std::memcmp(mCells[row - 1][col - 1].data(), data, dataSize) == 0) {
                outCell.SetCell(row, col);
                return true;
            }
        }
    }
    return false;
}

void LTableArrayStorage::InsertRows(UInt32 count, TableIndexT afterRow, const void* data, UInt32 dataSize) {
    TableIndexT rows = 0;
    TableIndexT cols = 0;
    // Only the column count is used: the new rows have to be as wide as the table is now.
    mTableView->GetTableSize(rows, cols);
    const auto at = std::min<std::size_t>(afterRow, mCells.size());
    mCells.insert(mCells.begin() + static_cast<std::ptrdiff_t>(at), count,
                  std::vector<Bytes>(cols, Initial(data, dataSize)));
}

void LTableArrayStorage::InsertCols(UInt32 count, TableIndexT afterCol, const void* data, UInt32 dataSize) {
    for (auto& row : mCells) {
        // A column past the end of the row appends.
        const auto at = std::min<std::size_t>(afterCol, row.size());
        row.insert(row.begin() + static_cast<std::ptrdiff_t>(at), count, Initial(data, dataSize));
    }
}

void LTableArrayStorage::RemoveRows(UInt32 count, TableIndexT fromRow) {
    if (fromRow < 1 || fromRow > mCells.size()) {
        return;
    }
    // Cut to what exists: with 5 rows, removing 10 from row 4 erases 2.
    const auto n = std::min<std::size_t>(count, mCells.size() - (fromRow - 1));
    const auto first = mCells.begin() + static_cast<std::ptrdiff_t>(fromRow - 1);
    mCells.erase(first, first + static_cast<std::ptrdiff_t>(n));
}

void LTableArrayStorage::RemoveCols(UInt32 count, TableIndexT fromCol) {
    for (auto& row : mCells) {
        if (fromCol < 1 || fromCol > row.size()) {
            continue;
        }
        // Worked out row by row, from each row's own length.
        const auto n = std::min<std::size_t>(count, row.size() - (fromCol - 1));
        const auto first = row.begin() + static_cast<std::ptrdiff_t>(fromCol - 1);
        row.erase(first, first + static_cast<std::ptrdiff_t>(n));
    }
}
