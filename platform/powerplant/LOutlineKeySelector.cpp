/*
 * Handles the arrow keys for an outline table before the table itself sees them. Each call works
 * out from the selection which row or item the key concerns, acts through the table or the item,
 * and reports through mExecuteHost whether the key should still go on. Up and Down are kept here;
 * Left and Right are kept when they open or close an item.
 */
#include "LOutlineKeySelector.h"

#include "LOutlineTable.h"

LOutlineKeySelector::LOutlineKeySelector(LOutlineTable* table, MessageT message)
    : LAttachment(message, true), mOutlineTable(table) {}

void LOutlineKeySelector::ExecuteSelf(MessageT message, void* param) {
    // Set again at each call, since a key handled earlier may have left it false. The early
    // returns below then let the message through.
    mExecuteHost = true;
    if (message != msg_KeyPress || param == nullptr || mOutlineTable == nullptr) {
        return;
    }
    const auto* event = static_cast<const EventRecord*>(param);
    if ((event->modifiers & cmdKey) != 0) {
        return;
    }
    const UInt8 c = static_cast<UInt8>(event->message & charCodeMask);
    TableIndexT rows = 0;
    TableIndexT cols = 0;
    mOutlineTable->GetTableSize(rows, cols);
    const STableCell first = mOutlineTable->GetFirstSelectedCell();
    switch (c) {
        case char_UpArrow:
        case char_DownArrow: {
            // Cleared before the checks, so the key is used up even in an empty table or at the
            // first or last row.
            mExecuteHost = false;
            if (rows == 0) {
                return;
            }
            TableIndexT row = 0;
            if (first.IsNullCell()) {
                row = c == char_UpArrow ? rows : 1;
            } else if (c == char_UpArrow) {
                // Row 0 stands for "no row to move to" and ends the move below with the selection
                // unchanged.
                row = first.row > 1 ? first.row - 1 : 0;
            } else {
                STableCell last = first;
                STableCell walk = first;
                // Down starts from the last selected row and Up from the first: with rows 3 and 5
                // of 10 selected, Down picks 6 and Up picks 2.
                while (mOutlineTable->GetNextSelectedCell(walk)) {
                    last = walk;
                }
                row = last.row < rows ? last.row + 1 : 0;
            }
            if (row == 0) {
                return;
            }
            // With shift the earlier rows stay selected and the new one joins them.
            if (!first.IsNullCell() && (event->modifiers & shiftKey) == 0) {
                mOutlineTable->UnselectAllCells();
            }
            mOutlineTable->SelectCell(STableCell(row, 1));
            mOutlineTable->ScrollCellIntoFrame(STableCell(row, 1));
            return;
        }
        case char_RightArrow:
        case char_LeftArrow:
            // Only an item that can open or close takes the key; otherwise it goes on (to scroll sideways).
            if (LOutlineItem* item = mOutlineTable->FindItemForRow(first.row)) {
                if (c == char_RightArrow && item->CanExpand() && !item->IsExpanded()) {
                    mExecuteHost = false;
                    item->Expand();
                } else if (c == char_LeftArrow && item->IsExpanded()) {
                    mExecuteHost = false;
                    item->Collapse();
                }
            }
            return;
        default:
            return;
    }
}
