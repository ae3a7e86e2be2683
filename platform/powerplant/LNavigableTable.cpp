/*
 * Turns key presses into selection changes on the table that the same object also is.
 * HandleKeyPress sorts the keys: arrows go to DoNavigationKey, printable characters collect in a
 * buffer that DoStringSelection looks up, and command or control keys go on to LCommander. Both
 * selecting methods change the selection through the table's own calls and scroll the chosen cell
 * into the frame.
 */
#include "LNavigableTable.h"

#include "CarbonEvents.h"
#include "LTableView.h"
#include "UMouseTracking.h"

namespace {

// Characters typed closer together than this make one string to look for.
UInt32 typeAheadTicks() { return 2 * GetDblTime(); }

}  // namespace

// A cast across to a sibling base class: it gives null when the object is not also an LTableView,
// so callers test the result.
LTableView* LNavigableTable::GetNavigableTable() { return dynamic_cast<LTableView*>(this); }

bool LNavigableTable::HandleKeyPress(const EventRecord& keyEvent) {
    const UInt8 c = static_cast<UInt8>(keyEvent.message & charCodeMask);
    if ((keyEvent.modifiers & cmdKey) != 0) {
        return LCommander::HandleKeyPress(keyEvent);
    }
    // The four arrow codes are consecutive (left, right, up, down) and lie below 0x20, so this
    // test must come before the one that passes control characters on.
    if (c >= char_LeftArrow && c <= char_DownArrow) {
        DoNavigationKey(keyEvent);
        return true;
    }
    if (c < 0x20 || c == char_FwdDelete) {
        return LCommander::HandleKeyPress(keyEvent);
    }
    const UInt32 now = TickCount();
    // A pause or a full buffer starts a new string: after 32 quick characters the 33rd becomes the
    // first of the next. The unsigned subtraction stays right when the tick count wraps round.
    if (mTypedLength == 0 || now - mLastTypedTick > typeAheadTicks() || mTypedLength == sizeof mTyped) {
        mTypedLength = 0;
    }
    mTyped[mTypedLength++] = static_cast<char>(c);
    mLastTypedTick = now;
    // The whole string so far is looked up again at each key, so "b" then "a" searches for "b" and
    // then "ba".
    DoStringSelection(mTyped, mTypedLength);
    return true;
}

void LNavigableTable::DoNavigationKey(const EventRecord& keyEvent) {
    LTableView* table = GetNavigableTable();
    if (table == nullptr) {
        return;
    }
    TableIndexT rows = 0;
    TableIndexT cols = 0;
    table->GetTableSize(rows, cols);
    if (rows == 0 || cols == 0) {
        return;
    }
    const UInt8 c = static_cast<UInt8>(keyEvent.message & charCodeMask);
    STableCell cell = table->GetFirstSelectedCell();
    const bool hadSelection = !cell.IsNullCell();
    if (!hadSelection) {
        // With nothing selected, Up starts at the last row's first cell, Left at the last row's
        // last cell, and Down or Right at the first cell.
        cell = (c == char_UpArrow || c == char_LeftArrow) ? STableCell(rows, c == char_LeftArrow ? cols : 1)
                                                           : STableCell(1, 1);
    } else {
        if (c == char_DownArrow || c == char_RightArrow) {
            // From the last selected cell.
            STableCell walk = cell;
            // The walk uses a copy so that cell still holds the last one found when the walk ends.
            // With rows 2 to 4 selected, Down goes to row 5 while Up goes to row 1.
            while (table->GetNextSelectedCell(walk)) {
                cell = walk;
            }
        }
        switch (c) {
            case char_UpArrow:
                // At an edge the method returns before the selection is touched, so the cells
                // selected stay selected.
                if (cell.row <= 1) return;
                --cell.row;
                break;
            case char_DownArrow:
                if (cell.row >= rows) return;
                ++cell.row;
                break;
            case char_LeftArrow:
                if (cell.col <= 1) return;
                --cell.col;
                break;
            default:
                if (cell.col >= cols) return;
                ++cell.col;
                break;
        }
    }
    if (hadSelection && (keyEvent.modifiers & shiftKey) == 0) {
        table->UnselectAllCells();
    }
    table->SelectCell(cell);
    table->ScrollCellIntoFrame(cell);
}

void LNavigableTable::DoStringSelection(const char* text, unsigned int length) {
    LTableView* table = GetNavigableTable();
    STableCell cell;
    // The search comes before any change, so a string that matches nothing leaves the selection
    // alone.
    if (table == nullptr || !table->FindCellData(cell, text, length)) {
        return;
    }
    table->ScrollCellIntoFrame(cell);
    table->UnselectAllCells();
    table->SelectCell(cell);
}

void LNavigableTable::BeTarget() {
    if (LTableView* table = GetNavigableTable()) {
        table->Refresh();
    }
}

void LNavigableTable::DontBeTarget() {
    if (LTableView* table = GetNavigableTable()) {
        table->Refresh();
    }
}
