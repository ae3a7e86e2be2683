// Tables address their cells by row and column, both counted from 1; (0, 0) stands for "no cell" and is where a
// walk over the cells starts.
#pragma once

#include "PPTypes.h"

using TableIndexT = UInt32;

struct STableCell {
    TableIndexT row = 0;
    TableIndexT col = 0;

    STableCell() = default;
    STableCell(TableIndexT inRow, TableIndexT inCol) : row(inRow), col(inCol) {}

    void SetCell(TableIndexT inRow, TableIndexT inCol) {
        row = inRow;
        col = inCol;
    }
    bool IsNullCell() const { return row == 0 && col == 0; }
    bool operator==(const STableCell& other) const = default;
};

// Flavour and drag types the tables and the drag classes share.
enum : TableIndexT { kTableIndexNone = 0 };
