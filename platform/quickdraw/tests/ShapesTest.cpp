/*
 * Draws shapes into small offscreen ports and checks single pixels, mostly on either side of an
 * edge. The tests cover arcs, frames, lines, ovals, clipping, scrolling, erasing and inverting,
 * coordinates near the 16-bit limits, and region frames against rect frames. Constructing a
 * TestPort makes it the port that later pen, clip and drawing calls act on, so a test's setup
 * calls must follow the construction. Rects are written top, left, bottom, right, and the right
 * and bottom edges lie outside the shape.
 */
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QImage>

#include "QDTestPort.h"

using namespace qdtest;

namespace {

constexpr QRgb kWhite = 0xFFFFFFu;
constexpr QRgb kBlack = 0x000000u;

// A pixel position with h first, the order port.pixel takes, unlike Point, which starts with v.
struct Probe {
    int h;
    int v;
};

struct ArcCase {
    std::string name;
    Rect frame;
    // Start and extent are in degrees, clockwise from the top of the frame; a negative extent
    // sweeps anticlockwise.
    SInt16 start;
    SInt16 extent;
    std::vector<Probe> inside;
    std::vector<Probe> outside;
};

void PrintTo(const ArcCase& c, std::ostream* os) {
    *os << c.name;
}

class PaintArcTest : public testing::TestWithParam<ArcCase> {};

TEST_P(PaintArcTest, CoversTheWedgeClockwiseFromTwelveOClock) {
    const ArcCase& c = GetParam();
    // Large enough for the widest frame among the cases, 200 x 100, with a margin.
    TestPort port(220, 120);
    PaintArc(&c.frame, c.start, c.extent);
    for (const Probe& p : c.inside) EXPECT_EQ(port.pixel(p.h, p.v), kBlack) << "inside at " << p.h << "," << p.v;
    for (const Probe& p : c.outside) EXPECT_EQ(port.pixel(p.h, p.v), kWhite) << "outside at " << p.h << "," << p.v;
}

// A 100-pixel disc centred on (50, 50): the edge at 0 degrees runs straight up, the one at 108 degrees points
// right and a little down (probes at 103 and 113 degrees, radius 35).
const Rect kDisc{0, 0, 100, 100};
// The four lists sit a few pixels to either side of the two edges, so an edge that is slightly
// off, or a sweep in the wrong direction, fails a probe.
const std::vector<Probe> kNearTwelveRight{{52, 20}, {53, 40}};
const std::vector<Probe> kNearTwelveLeft{{47, 20}, {46, 40}};
const std::vector<Probe> kBefore108{{84, 57}, {70, 54}};
const std::vector<Probe> kAfter108{{82, 63}, {68, 57}};

// The first list is taken by value, so the shared constants stay as they are.
std::vector<Probe> Join(std::vector<Probe> a, const std::vector<Probe>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The anticlockwise case starts at 108 and sweeps back to 0, so it must cover the same wedge as
// the first. In the 200 x 100 frame the centre is (100, 50), and (145, 22) lies 45 right and 28
// up, a true angle of about 58 degrees. Halving the horizontal distance to undo the frame's
// stretch gives about 39, so the point is inside the 45-degree wedge.
INSTANTIATE_TEST_SUITE_P(
    QuickDraw, PaintArcTest,
    testing::Values(
        ArcCase{"First108Degrees", kDisc, 0, 108, Join(kNearTwelveRight, kBefore108),
                Join(kNearTwelveLeft, Join(kAfter108, {{20, 80}, {50, 90}}))},
        ArcCase{"Anticlockwise", kDisc, 108, -108, Join(kNearTwelveRight, kBefore108),
                Join(kNearTwelveLeft, kAfter108)},
        ArcCase{"From108To324", kDisc, 108, 216, Join(kAfter108, {{50, 90}, {20, 60}}),
                Join(kBefore108, Join(kNearTwelveRight, {{40, 10}}))},
        ArcCase{"FullTurn", kDisc, 0, 360, Join(kNearTwelveLeft, kAfter108), {{2, 2}, {97, 97}}},
        // In a 200 x 100 frame, 45 degrees points at the top-right corner.
        ArcCase{"AnglesFollowTheFrame", Rect{0, 0, 100, 200}, 0, 45, {{145, 22}, {110, 10}}, {{156, 28}, {90, 10}}}),
    [](const testing::TestParamInfo<ArcCase>& param) { return param.param.name; });

TEST(Shapes, FrameRectDrawsInsideTheRectWithThePenSize) {
    TestPort port(12, 12);
    PenSize(2, 1);
    // With a pen 2 wide and 1 high the frame takes columns 2, 3, 7 and 8 and rows 2 and 7.
    const Rect r{2, 2, 8, 9};
    FrameRect(&r);
    EXPECT_EQ(port.pixel(2, 2), kBlack);
    EXPECT_EQ(port.pixel(3, 4), kBlack) << "the pen is 2 wide";
    EXPECT_EQ(port.pixel(4, 4), kWhite);
    EXPECT_EQ(port.pixel(8, 7), kBlack) << "right edge: the last column inside";
    EXPECT_EQ(port.pixel(9, 7), kWhite) << "right edge is outside";
    EXPECT_EQ(port.pixel(5, 7), kBlack) << "bottom edge: the last row inside";
    EXPECT_EQ(port.pixel(5, 6), kWhite) << "the pen is 1 high";
}

// Under a clip a frame draws exactly its pixels inside the clip: clips in its hole, across one side, across a
// corner and around it all, with a pen wider than high.
TEST(Shapes, FrameRectUnderAClipDrawsItsPixelsInsideTheClip) {
    const Rect frame{3, 4, 17, 15};  // top, left, bottom, right
    const Rect clips[] = {{7, 8, 12, 11}, {5, 1, 10, 7}, {12, 12, 20, 20}, {0, 0, 20, 20}};
    for (const Rect& clip : clips) {
        // A new port for each clip, so neither pixels nor clip carry over from the round before.
        TestPort port(20, 20);
        PenSize(3, 2);
        ClipRect(&clip);
        FrameRect(&frame);
        for (int v = 0; v < 20; ++v) {
            for (int h = 0; h < 20; ++h) {
                // The hole is the frame inset by the pen: columns 4 + 3 = 7 up to 15 - 3 = 12,
                // rows 3 + 2 = 5 up to 17 - 2 = 15.
                const bool inFrame = h >= 4 && h < 15 && v >= 3 && v < 17 && !(h >= 7 && h < 12 && v >= 5 && v < 15);
                const bool inClip = h >= clip.left && h < clip.right && v >= clip.top && v < clip.bottom;
                EXPECT_EQ(port.pixel(h, v), inFrame && inClip ? kBlack : kWhite)
                    << h << "," << v << " under the clip from " << clip.left << "," << clip.top;
            }
        }
    }
}

TEST(Shapes, LineToSweepsThePenDownAndRightOfTheLine) {
    TestPort port(16, 10);
    PenSize(3, 3);
    MoveTo(1, 1);
    LineTo(8, 1);
    // The pen hangs right of and below its position, so a line from 1 to 8 with a pen 3 wide ends
    // at column 8 + 2 = 10 and fills rows 1 to 3.
    for (int h = 1; h <= 10; ++h) {
        for (int v = 1; v <= 3; ++v) EXPECT_EQ(port.pixel(h, v), kBlack) << h << "," << v;
    }
    EXPECT_EQ(port.pixel(11, 1), kWhite);
    EXPECT_EQ(port.pixel(0, 1), kWhite);
    EXPECT_EQ(port.pixel(1, 4), kWhite);
    Point pen;
    // The pen rests at the point given to LineTo, not at the far edge of the ink.
    GetPen(&pen);
    EXPECT_EQ(pen.h, 8);
    EXPECT_EQ(pen.v, 1);
}

TEST(Shapes, LinesDrawnLeftwardOrUpwardKeepBothEndPoints) {
    TestPort port(16, 10);
    MoveTo(9, 2);
    LineTo(5, 2);  // leftward
    MoveTo(3, 8);
    LineTo(3, 7);  // one pixel upward
    // Both ends are included whichever way the line runs: 9 to 5 covers five pixels.
    for (int h = 5; h <= 9; ++h) EXPECT_EQ(port.pixel(h, 2), kBlack) << h;
    EXPECT_EQ(port.pixel(4, 2), kWhite);
    EXPECT_EQ(port.pixel(10, 2), kWhite);
    EXPECT_EQ(port.pixel(3, 7), kBlack);
    EXPECT_EQ(port.pixel(3, 8), kBlack);
    EXPECT_EQ(port.pixel(3, 6), kWhite);
}

TEST(Shapes, ZeroSizedPenDrawsNothing) {
    TestPort port(8, 8);
    PenSize(0, 0);
    MoveTo(0, 0);
    LineTo(7, 7);
    const Rect r{1, 1, 6, 6};
    FrameRect(&r);
    // (3, 3) is on the line, and (1, 1) is on the line and the frame's corner. The mask drops the
    // alpha byte that the raw image carries.
    EXPECT_EQ(port.image().pixel(3, 3) & kWhite, kWhite);
    EXPECT_EQ(port.image().pixel(1, 1) & kWhite, kWhite);
}

TEST(Shapes, OvalFillsItsInscribedEllipse) {
    TestPort port(20, 10);
    const Rect r{0, 0, 10, 20};
    PaintOval(&r);
    EXPECT_EQ(port.pixel(10, 5), kBlack);
    // The ellipse touches the middle of the left side but leaves the corners of its rect bare.
    EXPECT_EQ(port.pixel(0, 5), kBlack);
    EXPECT_EQ(port.pixel(0, 0), kWhite);
    EXPECT_EQ(port.pixel(19, 9), kWhite);
}

TEST(Shapes, DrawingOutsideTheClipChangesNothing) {
    TestPort port(20, 20);
    RgnHandle clip = NewRgn();
    RgnHandle second = NewRgn();
    SetRectRgn(clip, 2, 2, 6, 6);
    SetRectRgn(second, 10, 10, 14, 14);
    // The two separate squares make a clip that is not a rect, so clipping to its bounds alone
    // would let ink into the gap.
    UnionRgn(clip, second, clip);
    SetClip(clip);
    PenSize(3, 3);
    const Rect all{0, 0, 20, 20};
    PaintRect(&all);
    // The 3-high pen covers rows 8 to 10, crossing the gap and the top row of the second square.
    MoveTo(0, 8);
    LineTo(19, 8);
    for (int v = 0; v < 20; ++v) {
        for (int h = 0; h < 20; ++h) {
            const bool inClip = (h >= 2 && h < 6 && v >= 2 && v < 6) || (h >= 10 && h < 14 && v >= 10 && v < 14);
            EXPECT_EQ(port.pixel(h, v), inClip ? kBlack : kWhite) << h << "," << v;
        }
    }
    DisposeRgn(clip);
    DisposeRgn(second);
}

TEST(Shapes, ScrollRectMovesPixelsAndErasesWhatItUncovers) {
    TestPort port(20, 10);
    const Rect block{2, 2, 5, 5};
    PaintRect(&block);
    const Rect area{0, 0, 10, 16};
    RgnHandle update = NewRgn();
    // The block's columns 2 to 4 become 6 to 8 and its rows 2 to 4 become 3 to 5. The update
    // region receives what the move uncovers within the rect: the 4 left columns and the top row.
    ScrollRect(&area, 4, 1, update);
    EXPECT_EQ(port.pixel(6, 3), kBlack) << "the block moved right 4 and down 1";
    EXPECT_EQ(port.pixel(8, 5), kBlack);
    EXPECT_EQ(port.pixel(2, 2), kWhite) << "its old place is erased";
    EXPECT_EQ(port.pixel(18, 3), kWhite) << "pixels outside the rect stay";
    Point inStrip{5, 1};  // v, h: the uncovered left strip
    Point moved{5, 8};
    EXPECT_TRUE(PtInRgn(inStrip, update));
    EXPECT_FALSE(PtInRgn(moved, update));
    Point topRow{0, 12};
    EXPECT_TRUE(PtInRgn(topRow, update)) << "the uncovered top row";
    DisposeRgn(update);
}

TEST(Shapes, EraseUsesTheBackColourAndInvertInvertsEveryChannel) {
    TestPort port(6, 6);
    const RGBColor back = Rgb8(10, 20, 30);
    RGBBackColor(&back);
    const Rect r{0, 0, 6, 6};
    EraseRect(&r);
    EXPECT_EQ(port.pixel(3, 3), Q(back));
    InvertRect(&r);
    // Each channel becomes 255 minus itself, so 10, 20, 30 turn into 245, 235, 225. The mask
    // removes the alpha that qRgb sets.
    EXPECT_EQ(port.pixel(3, 3), qRgb(245, 235, 225) & kWhite);
}

}  // namespace

namespace {

TEST(Shapes, ShapesFarLargerThanThePortDrawOnlyWhatFits) {
    TestPort port(8, 8);
    // Each side is 64000 long, more than a signed 16-bit number can hold, although every
    // coordinate fits.
    const Rect huge{-32000, -32000, 32000, 32000};
    PaintOval(&huge);
    EXPECT_EQ(port.pixel(4, 4), kBlack);
    EraseRect(&huge);
    EXPECT_EQ(port.pixel(4, 4), kWhite);
    PenSize(2, 2);
    MoveTo(-32000, 3);
    LineTo(32000, 3);
    // The pen is 2 high, so the line on row 3 also covers row 4.
    EXPECT_EQ(port.pixel(7, 4), kBlack);
    TestPort source(4, 4);
    source.fill(Rgb8(0, 0, 0));
    const Rect from{0, 0, 4, 4};
    CopyBits(source.bits(), port.bits(), &from, &huge, srcCopy, nullptr);
    EXPECT_EQ(port.pixel(0, 0), kBlack) << "the middle of a stretched copy";
}

}  // namespace

namespace {

struct PenCase {
    std::string name;
    SInt16 width;
    SInt16 height;
};

void PrintTo(const PenCase& c, std::ostream* os) {
    *os << c.name;
}

class FrameRgnTest : public testing::TestWithParam<PenCase> {};

TEST_P(FrameRgnTest, FramesARectangularRegionAsFrameRectFramesTheRect) {
    const PenCase& c = GetParam();
    const Rect r{3, 2, 15, 18};
    TestPort byRect(20, 20);
    PenSize(c.width, c.height);
    FrameRect(&r);
    TestPort byRegion(20, 20);
    // The new port starts with its own pen, so the size has to be set again before the region is
    // framed.
    PenSize(c.width, c.height);
    RgnHandle region = NewRgn();
    RectRgn(region, &r);
    FrameRgn(region);
    DisposeRgn(region);
    EXPECT_EQ(byRegion.image(), byRect.image());
}

// The pen wider than high would expose a mix-up of width and height that the square pens cannot
// show.
INSTANTIATE_TEST_SUITE_P(QuickDraw, FrameRgnTest,
                         testing::Values(PenCase{"Thin", 1, 1}, PenCase{"Square2", 2, 2}, PenCase{"Wide3By1", 3, 1}),
                         [](const testing::TestParamInfo<PenCase>& param) { return param.param.name; });

}  // namespace
