// The list sample: its layout makes the scroller around the list, the bar follows the list's rows, keys move the
// selection and scroll, and the node box is dragged from one room to the other.
#include "LOutlineTable.h"
#include "LScrollBar.h"
#include "LScrollerView.h"
#include "PPTestSupport.h"
#include "SampleListWindow.h"
#include "UMouseTracking.h"

namespace {

class SampleListTest : public pptest::PPTest {
protected:
    void SetUp() override {
        PPTest::SetUp();
        ppsample::RegisterSampleList();
        window = ppsample::MakeSampleListWindow(nullptr);
    }
    void TearDown() override {
        delete window;
        PPTest::TearDown();
    }
    // A press at the port point that is released at the global point.
    void DragFromTo(const Rect& frame, Point releaseGlobal) {
        TarnPPQueueMouse(releaseGlobal, true);
        TarnPPQueueMouse(releaseGlobal, false);
        Point press = {static_cast<SInt16>(frame.top + 5), static_cast<SInt16>(frame.left + 5)};
        window->PortToGlobalPoint(press);
        EventRecord event{};
        event.what = mouseDown;
        event.where = press;
        TarnPPMouseMoved(press, true);
        window->HandleClick(event, 3);
    }
    LWindow* window = nullptr;
};

TEST_F(SampleListTest, ScrollerHoldsTheListAndItsBarFollowsTheRows) {
    auto* scroller = dynamic_cast<LScrollerView*>(window->FindPaneByID(ppsample::kListScroller));
    auto* list = dynamic_cast<LOutlineTable*>(window->FindPaneByID(ppsample::kList));
    ASSERT_NE(scroller, nullptr);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(scroller->GetScrollingView(), list);
    EXPECT_EQ(scroller->GetHorizontalBar(), nullptr);
    ASSERT_NE(scroller->GetVerticalBar(), nullptr);
    EXPECT_EQ(scroller->GetVerticalBar()->GetMaxValue(), ppsample::kListRows * 16 - 218);
    EXPECT_EQ(LCommander::GetTarget(), dynamic_cast<LCommander*>(list));
    EXPECT_EQ(list->GetFirstSelectedCell(), STableCell(2, 1));
    LCommander::GetTarget()->ProcessKeyPress(pptest::KeyEvent(char_End));
    EXPECT_EQ(scroller->GetVerticalBar()->GetValue(), ppsample::kListRows * 16 - 218) << "End scrolls to the bottom";
    LCommander::GetTarget()->ProcessKeyPress(pptest::KeyEvent(char_UpArrow));
    EXPECT_EQ(list->GetFirstSelectedCell(), STableCell(1, 1));
    EXPECT_EQ(scroller->GetVerticalBar()->GetValue(), 0) << "the selected row was scrolled into view";
}

TEST_F(SampleListTest, NodeBoxIsDraggedToTheOtherRoom) {
    LPane* box = window->FindPaneByID(ppsample::kNodeBox);
    LPane* roomB = window->FindPaneByID(ppsample::kRoomB);
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(box->GetSuperView(), window->FindPaneByID(ppsample::kRoomA));
    Rect b;
    roomB->CalcPortFrameRect(b);
    Point over = {static_cast<SInt16>(b.top + 20), static_cast<SInt16>(b.left + 20)};
    window->PortToGlobalPoint(over);
    Rect frame;
    box->CalcPortFrameRect(frame);
    DragFromTo(frame, over);
    EXPECT_EQ(box->GetSuperView(), roomB);
    // Dragging it onto its own room changes nothing.
    box->CalcPortFrameRect(frame);
    DragFromTo(frame, over);
    EXPECT_EQ(box->GetSuperView(), roomB);
}

}  // namespace
