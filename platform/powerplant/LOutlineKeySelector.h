// Moves an outline table's selection from the keyboard: attached to the table (which must be the target to see
// keys), the up and down arrows select the row above or below (shift adds it to the selection) and scroll it into
// the frame; the right and left arrows expand and collapse the item of the selected row when it can. Other keys
// and messages go on to the table.
#pragma once

#include "LAttachment.h"

class LOutlineTable;

class LOutlineKeySelector : public LAttachment {
public:
    LOutlineKeySelector(LOutlineTable* table, MessageT message);

protected:
    void ExecuteSelf(MessageT message, void* param) override;

private:
    LOutlineTable* mOutlineTable;
};
