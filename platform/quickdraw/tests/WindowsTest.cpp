/*
 * Exercises windows through the QuickDraw calls: which part lies under a point, which regions a
 * window covers, which window is in front and how a move reaches the window's port. The fixture
 * gives each test a fresh visible window, and the expected numbers follow from that window's
 * geometry. Points and rectangles are in global screen coordinates and list the vertical value
 * first.
 */
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "MacErrors.h"
#include "QDTestPort.h"
#include "TarnQuickDraw.h"

using namespace qdtest;

namespace {

// A window whose content is (200, 100)-(500, 300) on an 1024 x 768 screen with a 22-pixel menu bar: a 22-pixel
// title bar, a 1-pixel frame, a close box and a grow box.
class Windows : public testing::Test {
protected:
    void SetUp() override {
        EnsureGuiApplication();
        const Rect screen{0, 0, 768, 1024};
        TarnQDSetScreen(&screen, 22);
        // Rect lists top, left, bottom, right, so this content is 300 wide and 200 high.
        const Rect content{100, 200, 300, 500};
        m_window = TarnQDNewWindow(&content, 22, 1, true, true);
        // A fatal failure here leaves SetUp at once, and gtest then skips the test body.
        ASSERT_NE(m_window, nullptr);
        TarnQDShowWindow(m_window, true);
    }
    void TearDown() override { TarnQDDisposeWindow(m_window); }

    WindowRef m_window = nullptr;
};

struct PartCase {
    std::string name;
    Point where;  // v, h
    WindowPartCode part;
    // False for the menu bar and the desk, where FindWindow must answer a null window along with
    // the part.
    bool inWindow;
};

// gtest finds this function by argument-dependent lookup and prints the name; without it a failing
// case would be shown as raw bytes.
void PrintTo(const PartCase& c, std::ostream* os) {
    *os << c.name;
}

class FindWindowParts : public Windows, public testing::WithParamInterface<PartCase> {};

TEST_P(FindWindowParts, AnswersThePartUnderThePoint) {
    const PartCase& c = GetParam();
    WindowRef hit = nullptr;
    EXPECT_EQ(FindWindow(c.where, &hit), c.part);
    EXPECT_EQ(hit, c.inWindow ? m_window : nullptr);
}

// The title bar covers v 78 to 99, just above the content's top at 100. Row 300 is the first below
// the content, so the Frame point hits the 1-pixel border, which answers inDrag like the title
// bar. The Desk point lies below and to the right of the whole structure.
INSTANTIATE_TEST_SUITE_P(QuickDraw, FindWindowParts,
                         testing::Values(PartCase{"Content", {150, 300}, inContent, true},
                                         PartCase{"GrowBox", {295, 495}, inGrow, true},
                                         PartCase{"TitleBar", {90, 300}, inDrag, true},
                                         PartCase{"CloseBox", {88, 212}, inGoAway, true},
                                         PartCase{"Frame", {300, 350}, inDrag, true},
                                         PartCase{"MenuBar", {10, 600}, inMenuBar, false},
                                         PartCase{"Desk", {400, 600}, inDesk, false}),
                         [](const testing::TestParamInfo<PartCase>& param) { return param.param.name; });

TEST_F(Windows, StructureAndContentRegionsAreInGlobalCoordinates) {
    RgnHandle region = NewRgn();
    ASSERT_EQ(GetWindowRegion(m_window, kWindowStructureRgn, region), noErr);
    Rect bounds;
    GetRegionBounds(region, &bounds);
    // The content grown by its decorations: top 100 - 22 - 1 = 77, left 200 - 1 = 199, bottom 300
    // + 1 = 301, right 500 + 1 = 501.
    const Rect structure{77, 199, 301, 501};
    EXPECT_TRUE(EqualRect(&bounds, &structure));
    ASSERT_EQ(GetWindowRegion(m_window, kWindowContentRgn, region), noErr);
    GetRegionBounds(region, &bounds);
    const Rect content{100, 200, 300, 500};
    EXPECT_TRUE(EqualRect(&bounds, &content));
    EXPECT_EQ(GetWindowRegion(nullptr, kWindowContentRgn, region), paramErr);
    EXPECT_EQ(GetWindowRegion(m_window, 7, region), paramErr);
    DisposeRgn(region);
}

TEST_F(Windows, TheFrontWindowWinsAndHiddenWindowsAreNotHit) {
    // This content lies wholly inside the fixture window's, so the point v 200, h 300 is in both
    // and only the stacking order and visibility decide the hit.
    const Rect overlapping{150, 250, 250, 450};
    WindowRef front = TarnQDNewWindow(&overlapping, 22, 1, false, false);
    TarnQDShowWindow(front, true);
    WindowRef hit = nullptr;
    EXPECT_EQ(FindWindow(Point{200, 300}, &hit), inContent);
    EXPECT_EQ(hit, front);
    EXPECT_EQ(FrontWindow(), front);
    TarnQDBringToFront(m_window);
    FindWindow(Point{200, 300}, &hit);
    EXPECT_EQ(hit, m_window);
    // Hides the window that is now in front, so the hit must fall through to the one behind it.
    TarnQDShowWindow(m_window, false);
    FindWindow(Point{200, 300}, &hit);
    EXPECT_EQ(hit, front);
    TarnQDDisposeWindow(front);
}

TEST_F(Windows, MovingTheContentMovesThePortsGlobalPlaceAndSizesIt) {
    // 200 wide and 100 high, against 300 by 200 before, so both the place and the size change.
    const Rect moved{50, 60, 150, 260};
    TarnQDSetWindowContent(m_window, &moved);
    CGrafPtr port = GetWindowPort(m_window);
    Rect bounds;
    GetPortBounds(port, &bounds);
    EXPECT_EQ(bounds.right - bounds.left, 200);
    EXPECT_EQ(bounds.bottom - bounds.top, 100);
    GrafPtr saved;
    GetPort(&saved);
    // LocalToGlobal works in the current port, so the window's port must be set first; the saved
    // one is put back before TearDown disposes of the window.
    SetPort(port);
    Point p{0, 0};
    LocalToGlobal(&p);
    EXPECT_EQ(p.h, 60);
    EXPECT_EQ(p.v, 50);
    SetPort(saved);
    SetWRefCon(m_window, 1234);
    EXPECT_EQ(GetWRefCon(m_window), 1234);
}

}  // namespace
