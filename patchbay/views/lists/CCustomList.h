// The table behind each list of the list panels: an outline table of plug rows that tells its owner of selection
// changes, unselected rows and vertical scrolling through messages the owner chooses, can refuse to become the
// keyboard target, and measures the width a column's texts need.
#pragma once

#include "LBroadcaster.h"
#include "LNavigableTable.h"
#include "LOutlineTable.h"

class LFocusBox;
class LScrollerView;

class CCustomList : public LOutlineTable, public LBroadcaster, public LNavigableTable {
public:
    static constexpr ClassIDT class_ID = FOUR_CHAR_CODE("LCtl");

    CCustomList(const SPaneInfo& paneInfo, const SViewInfo& viewInfo);
    // From a layout: the outline table's data; the owner sets the messages afterwards.
    explicit CCustomList(LStream* stream);
    ~CCustomList() override;

    bool ObeyCommand(CommandT command, void* param = nullptr) override;
    bool AllowBeTarget(LCommander* newTarget) override;
    void SetNoFocusState(bool noFocus) { mNoFocus = noFocus; }
    bool GetNoFocusState() const { return mNoFocus; }

    void ResizeFrameBy(SInt16 dw, SInt16 dh, bool refresh) override;
    void ScrollImageBy(SInt32 dh, SInt32 dv, bool refresh) override;
    void Click(SMouseDownEvent& event) override;
    void ClickCell(const STableCell& cell, const SMouseDownEvent& event) override;
    void SelectionChanged() override;
    void UnselectCell(const STableCell& cell) override;
    // The width the column's texts need, at least minimum.
    SInt16 CalcFitSize(TableIndexT column, SInt16 minimum);

    void SetSelectionChangedMessage(MessageT message) { mSelectionChangedMessage = message; }
    void SetRowUnselectedMessage(MessageT message) { mRowUnselectedMessage = message; }
    // Broadcast with the list, as an LView*, as parameter.
    void SetScrolledMessage(MessageT message) { mScrolledMessage = message; }
    void SetScroller(LScrollerView* scroller) { mScroller = scroller; }
    // Set while the owner rebuilds the rows: scrolling then moves nothing and tells no one.
    void SetSuppressScrollBroadcast(bool suppress) { mSuppressScrollBroadcast = suppress; }
    LFocusBox* GetFocusBox() const { return mFocusBox; }

protected:
    void FinishCreateSelf() override;
    void HideSelf() override;
    void ShowSelf() override;
    void DrawSelf() override;
    void DrawCell(const STableCell& cell, const Rect& localCellRect) override;
    void BeTarget() override;
    void DontBeTarget() override;

private:
    LFocusBox* mFocusBox = nullptr;
    MessageT mSelectionChangedMessage = 0;
    MessageT mRowUnselectedMessage = 0;
    MessageT mScrolledMessage = 0;
    bool mNoFocus = false;
    bool mSuppressScrollBroadcast = false;
    LScrollerView* mScroller = nullptr;
};
