// The linked scroller (its bars, its two companions, a thumb drag that re-ranges the bars only when released, a
// layout without bars or views) and chained scrolling between two lists.
#include <string>

#include "CChainedScrollViewes.h"
#include "LControl.h"
#include "LScrollBar.h"
#include "LScrollerView3IDs.h"
#include "LStream.h"
#include "PPTestSupport.h"
#include "UPPobFormat.h"

namespace {

constexpr PaneIDT kMain = 31;
constexpr PaneIDT kRows = 32;
constexpr PaneIDT kHeader = 33;

// A list that tells its scroller after every scroll, as the patchbay's lists do; the scroller must not re-range
// its bars from it while a thumb is dragged.
class ListView : public LView {
public:
    ListView(const SPaneInfo& pane, const SViewInfo& view) : LView(pane, view) {}
    // The scroll is done first, so that the bars are adjusted to the new position. The scroller is
    // still null while the fixture builds the list.
    void ScrollImageBy(SInt32 dh, SInt32 dv, bool refresh) override {
        LView::ScrollImageBy(dh, dv, refresh);
        if (scroller != nullptr) {
            scroller->AdjustScrollBars();
        }
    }
    LScrollerView3IDs* scroller = nullptr;
};

SViewInfo Image(SInt32 width, SInt32 height) {
    SViewInfo view;
    view.imageSize = {width, height};
    view.scrollUnit = {10, 10};
    return view;
}

SPoint32 Position(const LView* view) {
    SPoint32 at;
    view->GetScrollPosition(at);
    return at;
}

class ScrollerTest : public pptest::WindowTest {
protected:
    // A 200 x 150 scroller; its main view shows 120 x 80 of a 400 x 300 image in units of 10; the row labels
    // and the header follow it.
    void SetUp() override {
        WindowTest::SetUp();
        // The views come before the scroller because its constructor takes them. The list's
        // pointer back to the scroller can therefore be set only at the end.
        main = new ListView(In(kMain, 40, 40, 120, 80), Image(400, 300));
        rows = new LView(In(kRows, 10, 40, 30, 80), Image(30, 300));
        header = new LView(In(kHeader, 40, 20, 120, 20), Image(400, 20));
        scroller = new LScrollerView3IDs(In(30, 5, 5, 200, 150), SViewInfo{}, 0, 15, 0, 15, 16, main, rows, header,
                                         true);
        main->scroller = scroller;
    }
    // Gives the scroller the message a bar would broadcast. The value matters just for the thumb,
    // where it is the position dragged to; arrows and pages leave it at 0.
    void Send(LScrollBar* bar, SInt16 part, SInt32 value = 0) {
        SScrollBarAction action{bar, part, value};
        scroller->ListenToMessage(msg_ScrollAction, &action);
    }
    ListView* main = nullptr;
    LView* rows = nullptr;
    LView* header = nullptr;
    LScrollerView3IDs* scroller = nullptr;
};

TEST_F(ScrollerTest, BarsRangeOverTheMainViewInScrollUnits) {
    ASSERT_NE(scroller->GetVerticalBar(), nullptr);
    EXPECT_EQ(scroller->GetVerticalBar()->GetMaxValue(), 22) << "(300 - 80) / 10, rounded up";
    // (400 - 120) / 10 = 28, with nothing to round.
    EXPECT_EQ(scroller->GetHorizontalBar()->GetMaxValue(), 28);
    EXPECT_EQ(scroller->GetVerticalBar()->GetPaneID(), -4);
    EXPECT_EQ(scroller->GetHorizontalBar()->GetPaneID(), -3);
}

TEST_F(ScrollerTest, ArrowsMoveTheMainViewAndTheCompanionOfThatDirection) {
    Send(scroller->GetVerticalBar(), kControlDownButtonPart);
    EXPECT_EQ(Position(main).v, 10);
    EXPECT_EQ(Position(rows).v, 10);
    EXPECT_EQ(Position(header).v, 0);
    EXPECT_EQ(scroller->GetVerticalBar()->GetValue(), 1);
    Send(scroller->GetHorizontalBar(), kControlPageDownPart);
    // The frame is 120 wide and the unit 10, so a page moves 110 and one unit stays in view.
    EXPECT_EQ(Position(main).h, 110) << "a page is the frame less one unit";
    EXPECT_EQ(Position(header).h, 110);
    EXPECT_EQ(Position(rows).h, 0);
}

TEST_F(ScrollerTest, APageInAFrameSmallerThanTwoUnitsIsOneUnit) {
    // In a frame 15 high, a page less one unit would move only 5, so the step is raised to a full
    // unit of 10.
    main->ResizeFrameTo(120, 15, false);
    Send(scroller->GetVerticalBar(), kControlPageDownPart);
    EXPECT_EQ(Position(main).v, 10);
    Send(scroller->GetVerticalBar(), kControlPageUpPart);
    EXPECT_EQ(Position(main).v, 0);
}

TEST_F(ScrollerTest, DraggingTheThumbReRangesTheBarsOnlyWhenItIsReleased) {
    LScrollBar* bar = scroller->GetVerticalBar();
    // A false maximum that the real sizes never give, as they make 22. It survives only while no
    // one re-ranges the bar, which makes any re-ranging visible.
    bar->SetMaxValue(99);
    // Thumb values count scroll units, so 5 means 50 pixels. The list calls AdjustScrollBars
    // during this scroll, and the scroller has to ignore that call while the thumb is held.
    Send(bar, kControlIndicatorPart, 5);
    EXPECT_EQ(Position(main).v, 50);
    EXPECT_EQ(Position(rows).v, 50);
    EXPECT_EQ(bar->GetMaxValue(), 99) << "the list's own re-ranging waits for the release";
    bar->SetValue(7);
    // The release passes the bar itself, not an action record: the position comes from its value,
    // 7 units or 70 pixels, and only then is the range set anew.
    scroller->ListenToMessage(msg_ThumbDragged, bar);
    EXPECT_EQ(Position(main).v, 70);
    EXPECT_EQ(bar->GetMaxValue(), 22);
}

TEST_F(ScrollerTest, ResizingCarriesTheCompanionsToWhereTheMainViewWasPinned) {
    main->ScrollImageTo(0, 220, false);
    rows->ScrollImageTo(0, 220, false);
    main->ResizeFrameBy(0, 40, false);
    // The position has to be taken before the reconciling. At 220 the 80-high frame showed the
    // image's end; at 120 high the furthest position is 300 - 120 = 180. The scroller needs the
    // old position to work out how far the companions must follow.
    const SPoint32 before = Position(main);
    main->ReconcileFrameAndImage(false);
    scroller->Adjust_R_C(before);
    EXPECT_EQ(Position(rows).v, Position(main).v);
}

TEST_F(ScrollerTest, ExpandSubPaneFitsInsideTheBorderAndTheBars) {
    SPaneInfo info = PaneInfoAt(0, 20, 30, 50, 40);
    info.superView = scroller;
    LPane* pane = new LPane(info);
    SPoint32 before;
    pane->GetFrameLocation(before);
    scroller->ExpandSubPane(pane, true, false);
    SDimension16 size;
    pane->GetFrameSize(size);
    SPoint32 at;
    pane->GetFrameLocation(at);
    // Two pixels go to the border and 15 to the vertical bar, which leaves 183.
    EXPECT_EQ(size.width, 200 - 2 - 15);
    EXPECT_EQ(at.h, 5 + 1);
    EXPECT_EQ(size.height, 40) << "the direction not expanded keeps its size and place";
    EXPECT_EQ(at.v, before.v);
}

// A scroller from layout data: the thickness in the image width, the indents, the IDs.
LScrollerView3IDs* FromLayout(LView* superView, SInt16 horizLeft, SInt16 vertTop, PaneIDT mainID,
                              SInt32 thicknessInImageWidth = 12) {
    // The values have to be written in exactly the order in which the stream constructor reads
    // them: pane, view, indents, then the IDs.
    LDataStream data;
    SPaneInfo info = PaneInfoAt(30, 5, 5, 200, 150);
    WritePaneInfo(data, info);
    SViewInfo view;
    view.imageSize = {thicknessInImageWidth, 0};
    WriteViewInfo(data, view);
    data << horizLeft << SInt16{15} << vertTop << SInt16{15} << mainID << UInt8{1} << SInt32{kRows}
         << SInt32{kHeader};
    data.SetMarker(0, streamFrom_Start);
    // A pane built from a stream takes its superview from the default view, so this has to be set
    // before the constructor runs.
    LPane::SetDefaultView(superView);
    return new LScrollerView3IDs(&data);
}

TEST_F(ScrollerTest, ALayoutWithNegativeIndentsHasNoBarsAndExpandsOverTheWholeFrame) {
    LScrollerView3IDs* bare = FromLayout(window, -1, -1, kMain);
    EXPECT_EQ(bare->GetHorizontalBar(), nullptr);
    EXPECT_EQ(bare->GetVerticalBar(), nullptr);
    EXPECT_EQ(bare->GetBarThickness(), 12);
    SDimension32 image;
    bare->GetImageSize(image);
    // The image width only carried the bar thickness, 12, in the layout; once that is read, it is
    // not kept as the size of an image.
    EXPECT_EQ(image.width, 1);
    SPaneInfo info = PaneInfoAt(0, 30, 30, 50, 40);
    info.superView = bare;
    LPane* pane = new LPane(info);
    bare->ExpandSubPane(pane, true, true);
    SDimension16 size;
    pane->GetFrameSize(size);
    // With no bars only the border is taken off, giving 198 x 148.
    EXPECT_EQ(size.width, 200 - 2);
    EXPECT_EQ(size.height, 150 - 2);
}

TEST_F(ScrollerTest, ALayoutFindsItsViewsOrStaysWithoutThem) {
    LScrollerView3IDs* found = FromLayout(window, 0, 0, kMain, 0);
    EXPECT_EQ(found->GetBarThickness(), 16) << "below 2 means the standard thickness";
    // Builds a view inside the scroller with an ID the layout named. The views must exist before
    // FinishCreate, which looks them up by ID.
    const auto inside = [found](PaneIDT id, SInt16 height) {
        SPaneInfo info = PaneInfoAt(id, 20, 20, 100, height);
        info.superView = found;
        return new LView(info, Image(400, 300));
    };
    LView* foundMain = inside(kMain, 80);
    LView* foundRows = inside(kRows, 80);
    LView* foundHeader = inside(kHeader, 20);
    found->FinishCreate();
    // The fixture's own list in the same window has the same ID, so this also shows that the
    // scroller finds the view inside itself.
    EXPECT_EQ(found->GetMainView(), foundMain);
    EXPECT_EQ(found->GetVerticalCompanion(), foundRows);
    EXPECT_EQ(found->GetHorizontalCompanion(), foundHeader);
    EXPECT_EQ(found->GetVerticalBar()->GetMaxValue(), 22);
    EXPECT_TRUE(found->GetVerticalBar()->IsVisible()) << "the bars were hidden only while they were set";

    // No view has the ID 77, so the scroller ends up without a main view and its bar gets an empty
    // range.
    LScrollerView3IDs* missing = FromLayout(window, 0, 0, 77);
    missing->FinishCreate();
    EXPECT_EQ(missing->GetMainView(), nullptr);
    EXPECT_EQ(missing->GetVerticalBar()->GetMaxValue(), 0);
    SScrollBarAction down{missing->GetVerticalBar(), kControlDownButtonPart, 0};
    missing->ListenToMessage(msg_ScrollAction, &down);
    EXPECT_EQ(Position(main).v, 0) << "without views scrolling does nothing";
}

// A list that reports each vertical scroll with itself as parameter, and counts its scrolls.
class ChainedList : public LView, public LBroadcaster {
public:
    explicit ChainedList(const SPaneInfo& pane) : LView(pane, Image(100, 400)) {}
    void ScrollImageBy(SInt32 dh, SInt32 dv, bool refresh) override {
        ++scrolls;
        LView::ScrollImageBy(dh, dv, refresh);
        if (dv != 0) {
            // The class has two bases and the parameter travels as an untyped pointer, so it has
            // to be an LView pointer before it is sent; the receiver can only turn it back into
            // the type it was sent as.
            BroadcastMessage(CChainedScrollViewes::msg_ChainedScroll, static_cast<LView*>(this));
        }
    }
    int scrolls = 0;
};

TEST_F(ScrollerTest, ScrollingOneOfTwoChainedListsMovesTheOtherOnceWithoutEcho) {
    auto* left = new ChainedList(In(41, 10, 10, 100, 80));
    auto* right = new ChainedList(In(42, 120, 10, 100, 80));
    CChainedScrollViewes chain;
    chain.AddChainedView(left);
    chain.AddChainedView(right);
    // Both registrations are needed: AddChainedView names the lists to be moved, and AddListener
    // lets the chain hear their reports.
    left->AddListener(&chain);
    right->AddListener(&chain);
    // The left list scrolls and reports, and the chain scrolls the right one by 30. That one
    // reports too, but the chain must not answer it, or the two would keep moving each other.
    left->ScrollImageBy(0, 30, false);
    EXPECT_EQ(Position(right).v, 30);
    EXPECT_EQ(right->scrolls, 1);
    EXPECT_EQ(left->scrolls, 1) << "the follower's own report does not come back";
    // With no vertical part the list sends no report at all, so the chain is never asked to move
    // the other list.
    left->ScrollImageBy(20, 0, false);
    EXPECT_EQ(Position(right).h, 0) << "horizontal positions are not chained";
}

}  // namespace
