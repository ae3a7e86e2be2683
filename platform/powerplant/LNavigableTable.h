// The commander side of a table that takes keys: the arrow keys move the selection (DoNavigationKey) and typed
// characters select the first cell whose data begins with them (DoStringSelection, through the table's
// FindCellData). Characters typed within a second of each other make one string. A class that is both an
// LTableView and an LNavigableTable gets this for its table; the highlight turns active and inactive as the table
// goes on and off duty.
#pragma once

#include "LCommander.h"

class LTableView;

class LNavigableTable : public LCommander {
public:
    LNavigableTable() = default;

    bool HandleKeyPress(const EventRecord& keyEvent) override;
    // Arrows: up and down move by a row, left and right by a column, shift adds to the selection.
    virtual void DoNavigationKey(const EventRecord& keyEvent);
    virtual void DoStringSelection(const char* text, unsigned int length);

protected:
    void BeTarget() override;
    void DontBeTarget() override;
    LTableView* GetNavigableTable();

private:
    char mTyped[32] = {};
    unsigned int mTypedLength = 0;
    UInt32 mLastTypedTick = 0;
};
