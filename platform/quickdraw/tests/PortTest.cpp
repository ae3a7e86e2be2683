/*
 * Checks the state a port carries: its origin, clip, pen, place on the screen and pixels after a
 * resize. Some tests draw in an offscreen TestPort; those that need a window port make it current
 * by hand, then restore the saved port before disposing of the window, so that no disposed port
 * stays current. Pixels are counted from the image's corner, whatever the origin, which is how
 * shifts in local coordinates become visible.
 */
#include <gtest/gtest.h>

#include "QDTestPort.h"
#include "TarnQuickDrawQt.h"

using namespace qdtest;

namespace {

constexpr QRgb kWhite = 0xFFFFFFu;
constexpr QRgb kBlack = 0x000000u;

TEST(Ports, SetOriginShiftsLocalCoordinatesButNotThePixels) {
    TestPort port(10, 10);
    SetOrigin(100, 50);
    Rect bounds;
    GetPortBounds(port.world(), &bounds);
    EXPECT_EQ(bounds.left, 100);
    EXPECT_EQ(bounds.top, 50);
    EXPECT_EQ(bounds.right, 110);
    EXPECT_EQ(bounds.bottom, 60);
    // Top 51 and left 101, less the origin's v of 50 and h of 100, give pixels 1 and 2 both ways.
    const Rect r{51, 101, 53, 103};
    PaintRect(&r);
    EXPECT_EQ(port.pixel(1, 1), kBlack);
    EXPECT_EQ(port.pixel(2, 2), kBlack);
    EXPECT_EQ(port.pixel(0, 0), kWhite);
    EXPECT_EQ(port.pixel(3, 3), kWhite);
}

TEST(Ports, TheClipRegionStaysInLocalCoordinatesWhenTheOriginMoves) {
    TestPort port(20, 20);
    const Rect clip{0, 0, 10, 10};
    ClipRect(&clip);
    SetOrigin(5, 5);
    // Larger than the port on every side, so the clip alone decides where the black ends. Local 0
    // to 9 less the origin of 5 leaves pixels 0 to 4.
    const Rect all{-100, -100, 100, 100};
    PaintRect(&all);
    EXPECT_EQ(port.pixel(0, 0), kBlack) << "local (5, 5) is inside the clip";
    EXPECT_EQ(port.pixel(4, 4), kBlack) << "local (9, 9) is inside the clip";
    EXPECT_EQ(port.pixel(5, 5), kWhite) << "local (10, 10) is outside";
}

TEST(Ports, LocalAndGlobalCoordinatesFollowTheWindowsPlaceAndTheOrigin) {
    qdtest::EnsureGuiApplication();
    // The Point is v first, so the window's corner is 200 across and 100 down.
    CGrafPtr window = TarnQDNewWindowPort(50, 40, Point{100, 200});
    ASSERT_NE(window, nullptr);
    GrafPtr saved;
    GetPort(&saved);
    SetPort(window);
    SetOrigin(10, 20);
    Point p{25, 15};  // v, h
    LocalToGlobal(&p);
    // Global is the window's place plus the local value less the origin: 205 across and 105 down.
    EXPECT_EQ(p.h, 200 + 15 - 10);
    EXPECT_EQ(p.v, 100 + 25 - 20);
    GlobalToLocal(&p);
    EXPECT_EQ(p.h, 15);
    EXPECT_EQ(p.v, 25);
    SetPort(saved);
    TarnQDDisposeWindowPort(window);
    EXPECT_FALSE(IsValidPort(window));
}

TEST(Ports, PenStateRoundTripsAndPenNormalResetsSizeModeAndPattern) {
    TestPort port(4, 4);
    Pattern gray;
    GetQDGlobalsGray(&gray);
    PenSize(3, 2);
    PenMode(patXor);
    PenPat(&gray);
    // A location other than (0, 0), so that PenNormal leaving it alone can be told from a reset.
    MoveTo(1, 2);
    PenState saved;
    GetPenState(&saved);
    PenNormal();
    PenState normal;
    GetPenState(&normal);
    EXPECT_EQ(normal.pnSize.h, 1);
    EXPECT_EQ(normal.pnSize.v, 1);
    EXPECT_EQ(normal.pnMode, patCopy);
    EXPECT_EQ(normal.pnPat.pat[0], 0xFF);
    EXPECT_EQ(normal.pnLoc.h, 1) << "the location stays";
    SetPenState(&saved);
    PenState restored;
    GetPenState(&restored);
    EXPECT_EQ(restored.pnSize.h, 3);
    EXPECT_EQ(restored.pnSize.v, 2);
    EXPECT_EQ(restored.pnMode, patXor);
    EXPECT_EQ(restored.pnPat.pat[1], gray.pat[1]);
}

TEST(Ports, ResizingAWindowPortKeepsThePixelsThatFitAndFlushReportsThem) {
    qdtest::EnsureGuiApplication();
    CGrafPtr window = TarnQDNewWindowPort(10, 10, Point{0, 0});
    GrafPtr saved;
    GetPort(&saved);
    SetPort(window);
    const Rect r{0, 0, 5, 5};
    PaintRect(&r);
    // Wider but lower than before: the black square in rows 0 to 4 still fits in 8 rows, and the
    // added columns from 10 on come up white.
    TarnQDResizePort(window, 20, 8);
    EXPECT_EQ(TarnQDPortImage(window).size(), QSize(20, 8));
    EXPECT_EQ(TarnQDPortImage(window).pixel(4, 4) & kWhite, kBlack);
    EXPECT_EQ(TarnQDPortImage(window).pixel(15, 4) & kWhite, kWhite);
    QRegion flushed;
    // The handler writes to a local by reference, so that local must outlive the window's last
    // flush.
    TarnQDSetFlushHandler(window, [&flushed](const QRegion& region) { flushed = region; });
    // With no region given, the whole port is reported, at its new size.
    QDFlushPortBuffer(window, nullptr);
    EXPECT_EQ(flushed, QRegion(0, 0, 20, 8));
    SetPort(saved);
    TarnQDDisposeWindowPort(window);
}

TEST(Ports, DrawingWithoutACurrentPortDoesNothing) {
    GrafPtr saved;
    GetPort(&saved);
    // The calls below must return without a port to draw in and must not make one current.
    SetPort(nullptr);
    const Rect r{0, 0, 10, 10};
    PaintRect(&r);
    LineTo(5, 5);
    GrafPtr now;
    GetPort(&now);
    EXPECT_EQ(now, nullptr);
    SetPort(saved);
}

}  // namespace
