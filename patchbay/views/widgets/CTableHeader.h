// The column header above a list: its subpanes are the column captions, left to right, usually followed by a
// filler that takes the rest of the width. Dragging near a caption's right edge changes that column's width; the
// header only broadcasts the change, and the list below follows it. The header is an attachment of every caption,
// so presses and cursor adjustment over a caption reach it first.
#pragma once

#include "LAttachment.h"
#include "LBroadcaster.h"
#include "LView.h"
#include "TArray.h"

// Orders caption panes by the left edge of their frames; only the horizontal position counts.
class CPaneLocComparator : public LComparator {
public:
    SInt32 Compare(const void* a, const void* b, UInt32 sizeA, UInt32 sizeB) const override;
};

class CTableHeader : public LView, public LAttachment, public LBroadcaster {
public:
    static constexpr ClassIDT class_ID = FOUR_CHAR_CODE("TbHd");
    // A point within this many pixels of a caption's right edge is on that edge.
    static constexpr SInt16 kEdgeSize = 4;
    // What DragGrayRect answers when the drag ended outside the slop rectangle.
    static constexpr SInt32 kDragCancelled = static_cast<SInt32>(0x80008000u);

    CTableHeader(const SPaneInfo& paneInfo, const SViewInfo& viewInfo, PaneIDT limitPaneID = -1,
                 SInt16 rightExtension = 0, SInt16 bottomExtension = 0, SInt16 resizeCursor = 0);
    // From a layout: the view's data, then the limit pane ID, the two extensions and the resize cursor.
    explicit CTableHeader(LStream* stream);
    ~CTableHeader() override;

    bool Execute(MessageT message, void* param) override;
    virtual void RefreshSubPanesInfo();
    virtual UInt16 GetNumColumns() const;
    virtual UInt16 GetColWidth(UInt32 column) const;
    virtual void SetColWidth(UInt16 width, UInt32 column);
    virtual UInt32 GetHitColIndex(Point portPoint);
    virtual void SetCursor();
    virtual void TrackMouse(Point portPoint, UInt32 column);
    virtual SInt32 DragGrayRect(const Rect& line, Point start, const Rect& limit, const Rect& slop);
    virtual void ExpandColWidth(UInt16 delta, UInt32 column);
    virtual bool IsInvalidClick(Point portPoint);
    virtual void AdjustImageSize(bool refresh);

    void Click(SMouseDownEvent& event) override;

    void SetDoubleClickMessage(MessageT message) { mDoubleClickMessage = message; }
    MessageT GetDoubleClickMessage() const { return mDoubleClickMessage; }
    void SetWidthMessage(MessageT message) { mWidthMessage = message; }
    MessageT GetWidthMessage() const { return mWidthMessage; }
    void SetHasFiller(bool hasFiller) { mHasFiller = hasFiller; }
    bool GetHasFiller() const { return mHasFiller; }
    // The caption of a column (1 from the left), the filler included as the last; null for none.
    LPane* GetColumnPane(UInt32 column) const;

protected:
    void ClickSelf(const SMouseDownEvent& event) override;
    void AdjustMouseSelf(Point portMouse, const EventRecord& event, RgnHandle mouseRegion) override;
    void FinishCreateSelf() override;
    void ExecuteSelf(MessageT, void*) override {}

private:
    // Takes the header's attachment off every listed caption and empties the list.
    void ForgetColumns();

    TArray<LPane*> mColumns;
    CPaneLocComparator mComparator;
    SInt16 mResizeCursor = 0;
    PaneIDT mLimitPaneID = -1;
    SInt16 mRightExtension = 0;
    SInt16 mBottomExtension = 0;
    LPane* mFiller = nullptr;
    bool mHasFiller = true;
    MessageT mDoubleClickMessage = 0;
    MessageT mWidthMessage = 0;
};
