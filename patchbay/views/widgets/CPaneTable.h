// A table whose cells each host a pane (kept at the cell's top-left). One cell is selected at a time; the up and
// down arrows move the selection, typing selects by the cells' texts, a focus ring shows while the table is the
// keyboard target, and a click on a cell broadcasts the click message with the table.
#pragma once

#include "LBroadcaster.h"
#include "LFocusBox.h"
#include "LNavigableTable.h"
#include "LTableView.h"

class CPaneTable : public LTableView, public LBroadcaster, public LNavigableTable {
public:
    static constexpr ClassIDT class_ID = 0x506E5462;  // 'PnTb'

    // What a cell pane may offer besides being a pane: its own selection highlight and a text for typing.
    class CCell {
    public:
        CCell() = default;
        CCell(const CCell&) = default;
        CCell& operator=(const CCell&) = default;
        virtual ~CCell() = default;
        virtual void HiliteCellPane(bool active, bool hilite) = 0;
        // Fills text and answers true when the cell has one.
        virtual bool GetCellText(Str255 text) = 0;
    };

    // Without layout data: 100 x 16 pixel cells, the selection highlighted, no click message.
    CPaneTable();
    // Highlight flag 0: the selection is not highlighted.
    CPaneTable(const SPaneInfo& pane, const SViewInfo& view, UInt32 colWidth, UInt32 rowHeight, SInt32 reserved,
               MessageT clickMessage);
    // From a layout: the table's data, then column width, row height, reserved (32 bits each), highlight flag
    // (16 bits) and click message (32 bits).
    explicit CPaneTable(LStream* stream);
    ~CPaneTable() override;

    virtual void InitPaneTable();
    virtual LPane* GetCellPane(const STableCell& cell) const;
    // Nothing for a cell outside the table or a null pane.
    virtual void SetCellPane(const STableCell& cell, LPane* pane);
    virtual Boolean FindCellPane(STableCell& outCell, const LPane* pane);
    void DoStringSelection(const char* text, unsigned int length) override;
    void DoNavigationKey(const EventRecord& keyEvent) override;
    // Takes the box over (the current one is deleted); null leaves the table without a focus ring.
    virtual void SetFocusBox(LFocusBox* box);
    virtual void FitPaneToCell(LPane* pane, STableCell cell);

    LFocusBox* GetFocusBox() const { return mFocusBox; }
    MessageT GetClickMessage() const { return mClickMessage; }
    void SetClickMessage(MessageT message) { mClickMessage = message; }
    SInt16 GetHiliteFlag() const { return mHiliteFlag; }

    void ResizeFrameBy(SInt16 dw, SInt16 dh, bool refresh) override;
    void MoveBy(SInt32 dh, SInt32 dv, bool refresh) override;
    void Click(SMouseDownEvent& event) override;
    void Draw(RgnHandle updateRegion) override;
    void HiliteSelection(bool active, bool hilite) override;
    void HiliteCell(const STableCell& cell, bool hilite) override;
    bool FindCellData(STableCell& outCell, const void* data, UInt32 dataSize) const override;
    void ClickCell(const STableCell& cell, const SMouseDownEvent& event) override;

protected:
    void DrawSelf() override;
    void ShowSelf() override;
    void HideSelf() override;
    void BeTarget() override;
    void DontBeTarget() override;
    void HiliteCellActively(const STableCell& cell, bool hilite) override;
    void HiliteCellInactively(const STableCell& cell, bool hilite) override;

private:
    void AttachFocusBox();

    LFocusBox* mFocusBox = nullptr;
    bool mFocusBoxInViews = false;  // a box put into the views is theirs to delete
    UInt32 mColWidth = 100;
    UInt32 mRowHeight = 16;
    SInt32 mReserved = 0;
    SInt16 mHiliteFlag = 1;
    MessageT mClickMessage = 0;
};
