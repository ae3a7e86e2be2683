// Scrollers: the bars' ranges follow the scrolling view's image in scroll units, the arrows, the track and the
// thumb scroll the view, and a scroller from a layout finds its view by id.
#include <string>

#include "LScrollBar.h"
#include "LScrollerView.h"
#include "PPTestSupport.h"
#include "PPobLayout.h"
#include "UMouseTracking.h"
#include "UReanimator.h"

namespace {

constexpr PaneIDT kScroller = 20;
constexpr PaneIDT kContent = 21;

class ScrollerTest : public pptest::WindowTest {
protected:
    // A 150 x 100 scroller whose 134 x 84 content view (inside the bars) shows a 400 x 300 image in units of 10.
    void SetUp() override {
        WindowTest::SetUp();
        scroller = new LScrollerView(In(kScroller, 10, 10, 150, 100), SViewInfo{}, 0, 15, 0, 15);
        SViewInfo image;
        image.imageSize = {400, 300};
        image.scrollUnit = {10, 10};
        SPaneInfo content = PaneInfoAt(kContent, 1, 1, 134, 84);
        content.superView = scroller;
        view = new LView(content, image);
        scroller->InstallView(view);
    }
    SPoint32 Position() const {
        SPoint32 p;
        view->GetScrollPosition(p);
        return p;
    }
    // A press on the bar at a point of its frame (port coordinates), released at once.
    void PressBar(LScrollBar* bar, SInt16 dh, SInt16 dv) {
        Rect frame;
        bar->CalcPortFrameRect(frame);
        pptest::ClickAt(window, static_cast<SInt16>(frame.left + dh), static_cast<SInt16>(frame.top + dv));
    }
    LScrollerView* scroller = nullptr;
    LView* view = nullptr;
};

TEST_F(ScrollerTest, BarRangesFollowTheImageInScrollUnits) {
    LScrollBar* v = scroller->GetVerticalBar();
    LScrollBar* h = scroller->GetHorizontalBar();
    ASSERT_NE(v, nullptr);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(v->GetMaxValue(), 22) << "(300 - 84) / 10, rounded up";
    EXPECT_EQ(h->GetMaxValue(), 27) << "(400 - 134) / 10, rounded up";
    view->ResizeImageTo(100, 50, false);
    EXPECT_EQ(v->GetMaxValue(), 0) << "an image smaller than the frame gives no range";
    EXPECT_EQ(h->GetMaxValue(), 0);
    Rect frame;
    v->CalcPortFrameRect(frame);
    EXPECT_EQ(frame.left, 10 + 150 - 16);
    EXPECT_EQ(frame.bottom - frame.top, 100 - 15);
}

TEST_F(ScrollerTest, ArrowsAndTrackScrollTheViewAndMoveTheBar) {
    LScrollBar* v = scroller->GetVerticalBar();
    PressBar(v, 8, 100 - 15 - 8);  // down arrow
    EXPECT_EQ(Position().v, 10);
    EXPECT_EQ(v->GetValue(), 1);
    PressBar(v, 8, 60);  // the track below the thumb: a page, the frame less one unit
    EXPECT_EQ(Position().v, 10 + 70);
    EXPECT_EQ(v->GetValue(), 8);
    PressBar(v, 8, 4);  // up arrow
    EXPECT_EQ(Position().v, 70);
    LScrollBar* h = scroller->GetHorizontalBar();
    PressBar(h, 150 - 15 - 8, 8);
    EXPECT_EQ(Position().h, 10);
}

TEST_F(ScrollerTest, DraggingTheThumbScrollsLiveAndPinsToTheImage) {
    LScrollBar* v = scroller->GetVerticalBar();
    const Rect thumb = v->CalcThumbRect();
    Point start = {static_cast<SInt16>(thumb.top + 4), static_cast<SInt16>(thumb.left + 4)};
    Point end = {static_cast<SInt16>(start.v + 500), start.h};  // far past the end of the track
    window->PortToGlobalPoint(end);
    TarnPPQueueMouse(end, true);
    TarnPPQueueMouse(end, false);
    pptest::ClickAt(window, start.h, start.v);
    EXPECT_EQ(v->GetValue(), 22);
    EXPECT_EQ(Position().v, 300 - 84) << "the view stops at the image's end";
}

TEST_F(ScrollerTest, ScrollingTheViewMovesTheBars) {
    view->ScrollPinnedImageTo(200, 120, true);
    EXPECT_EQ(scroller->GetVerticalBar()->GetValue(), 12);
    EXPECT_EQ(scroller->GetHorizontalBar()->GetValue(), 20);
}

void scrollerLayout(PPobLayout& l) {
    l.View(PaneInfoAt(1, 0, 0, 300, 200));
    l.BeginSubs();
    SViewInfo image;
    image.imageSize = {200, 500};
    l.ScrollerView(PaneInfoAt(kScroller, 0, 0, 120, 100), SViewInfo{}, -1, 0, 0, 0, kContent);
    l.BeginSubs();
    l.View(PaneInfoAt(kContent, 1, 1, 103, 98), image);
    l.EndSubs();
    l.EndSubs();
}

TEST_F(ScrollerTest, FromALayoutWithoutAHorizontalBar) {
    UReanimator::RegisterLayout(4700, &scrollerLayout);
    auto* made = UReanimator::CreateView<LView>(4700, window, window);
    ASSERT_NE(made, nullptr);
    auto* fromLayout = dynamic_cast<LScrollerView*>(made->FindPaneByID(kScroller));
    ASSERT_NE(fromLayout, nullptr);
    EXPECT_EQ(fromLayout->GetHorizontalBar(), nullptr);
    ASSERT_NE(fromLayout->GetScrollingView(), nullptr);
    EXPECT_EQ(fromLayout->GetScrollingView()->GetPaneID(), kContent);
    EXPECT_EQ(fromLayout->GetVerticalBar()->GetMaxValue(), 500 - 98);
}

}  // namespace
