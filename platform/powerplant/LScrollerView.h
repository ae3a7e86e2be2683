// A view with scroll bars that scrolls another view, the scrolling view (usually its sub pane): the bars' ranges
// follow the scrolling view's image and frame in scroll units, arrows move one unit, the track a frame less one
// unit, and the thumb sets the position (while dragged when scrolling is live, else when released). The bars sit
// along the right and bottom edges, indented as given; a negative indent leaves that bar out. LScroller is the
// older name of the same view in layouts.
#pragma once

#include "LBroadcaster.h"
#include "LView.h"

class LScrollBar;

class LScrollerView : public LView, public LListener {
public:
    static constexpr ClassIDT class_ID = 0x73636C76;  // 'sclv'
    static constexpr SInt16 kDefaultBarThickness = 16;

    LScrollerView(const SPaneInfo& paneInfo, const SViewInfo& viewInfo, SInt16 horizBarLeftIndent,
                  SInt16 horizBarRightIndent, SInt16 vertBarTopIndent, SInt16 vertBarBottomIndent,
                  SInt16 barThickness = kDefaultBarThickness, LView* scrollingView = nullptr,
                  bool liveScrolling = true);
    // From a layout (PPobLayout::ScrollerView): the view's data, the four indents, the bar thickness, the
    // scrolling view's pane id (found when the layout is finished) and the live-scrolling flag.
    explicit LScrollerView(LStream* stream);

    // Scrolls this view from now on and sets the bars for it.
    virtual void InstallView(LView* scrollingView);
    LView* GetScrollingView() const { return mScrollingView; }
    LScrollBar* GetHorizontalBar() const { return mHorizontalBar; }
    LScrollBar* GetVerticalBar() const { return mVerticalBar; }
    // Ranges and values of the bars from the scrolling view.
    virtual void AdjustScrollBars();
    // A person's mouse wheel over the scrolling view: eighths of a degree as Qt counts them (120 a notch; a
    // positive turn moves the view's contents down and right); false when the view could not move that way.
    virtual bool WheelScroll(SInt32 deltaH, SInt32 deltaV);
    // The scroller that a wheel turned over this pane moves: the innermost scroller around it, or the one that
    // scrolls it or a view around it from elsewhere; null when none does.
    static LScrollerView* FindWheelScroller(LPane* pane);

    void ListenToMessage(MessageT message, void* param) override;
    void SubImageChanged(LView* subView) override;
    void ResizeFrameBy(SInt16 dw, SInt16 dh, bool refresh) override;

protected:
    void FinishCreateSelf() override;
    void DrawSelf() override;
    void ScrollBy(LScrollBar* bar, SInt32 units);
    void ScrollToValue(LScrollBar* bar, SInt32 value);

private:
    void MakeScrollBars(SInt16 horizBarLeftIndent, SInt16 horizBarRightIndent, SInt16 vertBarTopIndent,
                        SInt16 vertBarBottomIndent, bool liveScrolling);

    LView* mScrollingView = nullptr;
    LScrollBar* mHorizontalBar = nullptr;
    LScrollBar* mVerticalBar = nullptr;
    PaneIDT mScrollingViewID = PaneIDT_Undefined;
    SInt16 mBarThickness = kDefaultBarThickness;
};

class LScroller : public LScrollerView {
public:
    static constexpr ClassIDT class_ID = 0x7363726C;  // 'scrl'
    using LScrollerView::LScrollerView;
};
