// The column header: which presses grab a column edge, what dragging an edge does to the captions and the
// filler, what it broadcasts, double clicks, and which clicks the captions still get.
#include <string>

#include "CTableHeader.h"
#include "LControl.h"
#include "PPTestSupport.h"
#include "UMouseTracking.h"
#include "WidgetTestSupport.h"

namespace {

using widgettest::Ear;

constexpr MessageT kDoubleClicked = FOUR_CHAR_CODE("DbC1");
constexpr MessageT kWidthChanged = 1000;
// The header's top in the window's port; presses at kTop + 5 land inside its 20-pixel height.
constexpr SInt16 kTop = 10;

// A caption that is a control and counts the clicks that reach it.
struct CaptionControl : LControl {
    CaptionControl(const SPaneInfo& info, MessageT message) : LControl(info, message, 0, 0, 1) {}
    // Counts without calling LControl's own ClickSelf, so a click leaves no trace but the count.
    void ClickSelf(const SMouseDownEvent&) override { ++clicks; }
    int clicks = 0;
};

class TableHeaderTest : public pptest::WindowTest {
protected:
    // A 280-wide header at (10, 10): columns 60 and 80 wide, then the filler.
    void SetUp() override {
        WindowTest::SetUp();
        Make(true);
    }
    // sClickCount is static, so a double click set by one test would carry over into the next.
    void TearDown() override {
        LPane::sClickCount = 0;
        WindowTest::TearDown();
    }
    // Replaces the header and its captions, so the fixture's pointers are set again here. The
    // filler flag and the captions are in place before FinishCreate; keep that order. The ear
    // joins last and hears nothing broadcast while the header is being set up.
    void Make(bool withFiller, MessageT firstMessage = 1) {
        delete header;
        header = new CTableHeader(In(100, 10, kTop, 280, 20), SViewInfo{});
        header->SetHasFiller(withFiller);
        first = Caption(0, 60, firstMessage);
        second = Caption(60, 80, 2);
        filler = Caption(140, 140, 3);
        header->FinishCreate();
        header->AddListener(&ear);
    }
    // left counts from the header's own left edge, and the superview makes the new caption a child
    // of the header. In port coordinates the captions span 10 to 70, 70 to 150 and 150 to 290.
    CaptionControl* Caption(SInt32 left, SInt16 width, MessageT message) {
        SPaneInfo info = PaneInfoAt(0, left, 0, width, 20);
        info.superView = header;
        return new CaptionControl(info, message);
    }
    // A press at h and a drag to toH, released there.
    void Drag(SInt16 h, SInt16 toH, SInt16 releaseV = kTop + 5) {
        // Point takes v before h.
        Point end{releaseV, toH};
        window->PortToGlobalPoint(end);
        Point start{kTop + 5, h};
        window->PortToGlobalPoint(start);
        // Both positions are queued before HandleClick, because the drag is tracked inside that
        // call: first the button still down at the end point, then up at the same place.
        TarnPPQueueMouse(end, true);
        TarnPPQueueMouse(end, false);
        EventRecord event{};
        event.what = mouseDown;
        event.where = start;
        // The mouse stands at the start with its button down when the press arrives, so the drag
        // is measured from there.
        TarnPPMouseMoved(start, true);
        window->HandleClick(event, 3);
    }
    // The left edge in port coordinates, 10 more than the offset inside the header: the second
    // caption starts at 70.
    SInt32 Left(const LPane* pane) const {
        SPoint32 at;
        pane->GetFrameLocation(at);
        return at.h;
    }
    SInt16 Width(const LPane* pane) const {
        SDimension16 size;
        pane->GetFrameSize(size);
        return size.width;
    }
    CTableHeader* header = nullptr;
    CaptionControl* first = nullptr;
    CaptionControl* second = nullptr;
    CaptionControl* filler = nullptr;
    Ear ear;
};

// h is in port coordinates; column 0 means that the press grabs no edge.
struct EdgeCase {
    const char* name;
    SInt16 h;
    UInt32 column;
};

class TableHeaderEdges : public TableHeaderTest, public ::testing::WithParamInterface<EdgeCase> {};

TEST_P(TableHeaderEdges, FindsTheColumnWhoseRightEdgeIsNear) {
    EXPECT_EQ(header->GetHitColIndex(Point{kTop + 5, GetParam().h}), GetParam().column);
}

// The edges lie at 10 + 60 = 70, 70 + 80 = 150 and 290. The zone is not even on both sides: 66 and
// 73 still grab the first edge, 74 does not.
const EdgeCase kEdges[] = {
    {"FourLeftOfTheFirstEdge", 70 - 4, 1},   {"JustLeftOfTheFirstEdge", 70 + 3, 1},
    {"FourRightOfTheFirstEdge", 70 + 4, 0},  {"InsideTheFirstCaption", 40, 0},
    {"FourLeftOfTheSecondEdge", 150 - 4, 2}, {"TheFillersEdgeNeverMoves", 290 - 2, 0},
};
INSTANTIATE_TEST_SUITE_P(Presses, TableHeaderEdges, ::testing::ValuesIn(kEdges),
                         [](const ::testing::TestParamInfo<EdgeCase>& param) { return std::string(param.param.name); });

TEST_F(TableHeaderTest, ListsCaptionsByPositionWithTheFillerLast) {
    // The filler is left out of the count but can still be fetched, as pane 3. A column past the
    // end has width 0.
    EXPECT_EQ(header->GetNumColumns(), 2);
    EXPECT_EQ(header->GetColumnPane(1), first);
    EXPECT_EQ(header->GetColumnPane(2), second);
    EXPECT_EQ(header->GetColumnPane(3), filler);
    EXPECT_EQ(header->GetColWidth(2), 80);
    EXPECT_EQ(header->GetColWidth(4), 0);
    EXPECT_EQ(Width(filler), 140) << "the filler takes the rest of the header";
}

TEST_F(TableHeaderTest, DraggingAnEdgeWidensTheColumnAndMovesTheOnesRightOfIt) {
    Drag(70 - 4, 90);
    // The change is the distance dragged, 90 - 66 = 24, not the distance from the edge to the
    // release; the column ends at 84, and the filler gives up the same 24.
    EXPECT_EQ(header->GetColWidth(1), 60 + 24);
    EXPECT_EQ(Left(second), 70 + 24);
    EXPECT_EQ(Left(filler), 150 + 24);
    EXPECT_EQ(Width(filler), 140 - 24);
    EXPECT_EQ(first->clicks, 0) << "a press on an edge is the header's, not the caption's";
    EXPECT_TRUE(ear.heard.empty()) << "no width message set, nothing broadcast";
}

TEST_F(TableHeaderTest, APressJustPastTheEdgeIsTheNextCaptionsClick) {
    Drag(70 + 4, 100);
    EXPECT_EQ(header->GetColWidth(1), 60);
    EXPECT_EQ(second->clicks, 1);
}

TEST_F(TableHeaderTest, ShrinkingStopsAtZeroAndTheColumnsRightOfItFollow) {
    header->SetWidthMessage(kWidthChanged);
    // The change travels in an unsigned 16-bit value, where -100 is 65436, and the header has to
    // read it as a shrink. 60 - 100 stops at 0, so the columns to the right move left by 60, not
    // by 100, and the filler grows from 140 to 200.
    header->ExpandColWidth(static_cast<UInt16>(-100), 1);
    EXPECT_EQ(header->GetColWidth(1), 0);
    EXPECT_EQ(Left(second), 10);
    EXPECT_EQ(Left(filler), 90);
    EXPECT_EQ(Width(filler), 200);
    ASSERT_EQ(ear.Messages(), std::vector<MessageT>{kWidthChanged});
    EXPECT_EQ(ear.heard[0].second, header);
}

TEST_F(TableHeaderTest, AReleaseOutsideTheSlopChangesNothing) {
    header->SetWidthMessage(kWidthChanged);
    // Horizontally this would add 52, but the release is at v 210, far below the header, which
    // ends at 30.
    Drag(70 - 2, 120, kTop + 200);
    EXPECT_EQ(header->GetColWidth(1), 60);
    EXPECT_EQ(Left(second), 70);
    EXPECT_TRUE(ear.heard.empty());
}

TEST_F(TableHeaderTest, ADoubleClickWithAMessageBroadcastsTheColumnAndDoesNotResize) {
    header->SetDoubleClickMessage(kDoubleClicked);
    // Set before the press, because the header looks at the click count when the press reaches it.
    LPane::sClickCount = 2;
    Drag(150 - 1, 200);
    EXPECT_EQ(header->GetColWidth(2), 80);
    ASSERT_EQ(ear.Messages(), std::vector<MessageT>{kDoubleClicked});
    // The column number is broadcast by pointer, valid while the message is heard; only its delivery is checked.
    EXPECT_NE(ear.heard[0].second, nullptr);
}

TEST_F(TableHeaderTest, ADoubleClickWithoutAMessageDragsAsUsual) {
    LPane::sClickCount = 2;
    // Pressed at 149 and released at 160, so 11 wider.
    Drag(150 - 1, 160);
    EXPECT_EQ(header->GetColWidth(2), 80 + 11);
}

TEST_F(TableHeaderTest, TheFillerSwallowsClicksAndCaptionsWithoutAMessageIgnoreThem) {
    pptest::ClickAt(window, 250, kTop + 5);
    EXPECT_EQ(filler->clicks, 0);
    pptest::ClickAt(window, 100, kTop + 5);
    EXPECT_EQ(second->clicks, 1) << "a caption button with a value message gets its click";
    // Builds fresh captions with their counts back at 0; the first one now has value message 0.
    Make(true, 0);
    pptest::ClickAt(window, 30, kTop + 5);
    EXPECT_EQ(first->clicks, 0) << "a caption control without a value message does not react";
}

TEST_F(TableHeaderTest, WithoutAFillerEveryCaptionCountsAndTheLastEdgeStillDoesNotMove) {
    // SetUp has already made a header with a filler; this one takes its place.
    Make(false);
    EXPECT_EQ(header->GetNumColumns(), 3);
    EXPECT_EQ(Width(filler), 140);
    EXPECT_EQ(header->GetHitColIndex(Point{kTop + 5, 290 - 2}), 0u);
    pptest::ClickAt(window, 250, kTop + 5);
    EXPECT_EQ(filler->clicks, 1) << "the last caption is a column, not a filler";
}

TEST_F(TableHeaderTest, WideningPastTheFrameEmptiesTheFillerAndWidensTheImage) {
    // 60 + 300 = 360 is more than the 280-wide frame. No room is left for the filler, so its width
    // stops at 0 and the image grows to 360.
    header->SetColWidth(300, 2);
    EXPECT_EQ(Width(filler), 0);
    SDimension32 image;
    header->GetImageSize(image);
    EXPECT_EQ(image.width, 60 + 300);
}

}  // namespace
