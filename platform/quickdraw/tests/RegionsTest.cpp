/*
 * Checks region arithmetic and the plain rectangle calls by probing chosen points. One
 * parameterized test combines the same two overlapping squares with each operation and checks
 * points and bounds; the other tests cover offsetting, emptiness, rectangularity, null handles and
 * touching rects. Points and rects list the vertical coordinate first, while SetRectRgn takes
 * left, top, right, bottom.
 */
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QuickDraw.h"

namespace {

enum class Op { unite, sect, diff, xorRegions };

struct RegionCase {
    std::string name;
    Op op;
    std::vector<Point> inside;   // v, h
    std::vector<Point> outside;
    Rect bounds;
};

void PrintTo(const RegionCase& c, std::ostream* os) {
    *os << c.name;
}

// a = (0, 0)-(10, 10), b = (5, 5)-(15, 15).
class RegionOps : public testing::TestWithParam<RegionCase> {};

TEST_P(RegionOps, CombineTwoOverlappingSquares) {
    const RegionCase& c = GetParam();
    RgnHandle a = NewRgn();
    RgnHandle b = NewRgn();
    SetRectRgn(a, 0, 0, 10, 10);
    SetRectRgn(b, 5, 5, 15, 15);
    // The result goes back into a, one of the two sources, so each operation must cope with
    // writing over its own input.
    switch (c.op) {
    case Op::unite: UnionRgn(a, b, a); break;
    case Op::sect: SectRgn(a, b, a); break;
    case Op::diff: DiffRgn(a, b, a); break;
    case Op::xorRegions: XorRgn(a, b, a); break;
    }
    for (const Point& p : c.inside) EXPECT_TRUE(PtInRgn(p, a)) << p.h << "," << p.v;
    for (const Point& p : c.outside) EXPECT_FALSE(PtInRgn(p, a)) << p.h << "," << p.v;
    Rect bounds;
    GetRegionBounds(a, &bounds);
    EXPECT_TRUE(EqualRect(&bounds, &c.bounds));
    DisposeRgn(a);
    DisposeRgn(b);
}

// Coordinates are v, h: in the union, {12, 2} lies below a and left of b, so it is outside
// although the bounds contain it. The difference keeps a's full bounds, because only a corner of a
// is cut away.
INSTANTIATE_TEST_SUITE_P(
    QuickDraw, RegionOps,
    testing::Values(RegionCase{"Union", Op::unite, {{0, 0}, {14, 14}, {7, 7}}, {{12, 2}, {15, 15}}, {0, 0, 15, 15}},
                    RegionCase{"Sect", Op::sect, {{5, 5}, {9, 9}}, {{4, 4}, {10, 10}}, {5, 5, 10, 10}},
                    RegionCase{"Diff", Op::diff, {{0, 0}, {9, 4}, {4, 9}}, {{5, 5}, {9, 9}}, {0, 0, 10, 10}},
                    RegionCase{"Xor", Op::xorRegions, {{0, 0}, {14, 14}}, {{7, 7}, {0, 14}}, {0, 0, 15, 15}}),
    [](const testing::TestParamInfo<RegionCase>& param) { return param.param.name; });

TEST(Regions, OffsetMovesAndEmptyRectsMakeEmptyRegions) {
    RgnHandle r = NewRgn();
    const Rect square{0, 0, 4, 4};
    RectRgn(r, &square);
    // Right 10 and down 20 puts the square at h 10 to 13 and v 20 to 23, which leaves {24, 14}
    // just outside.
    OffsetRgn(r, 10, 20);
    EXPECT_TRUE(PtInRgn(Point{20, 10}, r));
    EXPECT_FALSE(PtInRgn(Point{0, 0}, r));
    EXPECT_FALSE(PtInRgn(Point{24, 14}, r)) << "right and bottom edges are outside";
    const Rect crossed{5, 5, 0, 0};
    RectRgn(r, &crossed);
    EXPECT_TRUE(EmptyRgn(r));
    Rect bounds;
    GetRegionBounds(r, &bounds);
    EXPECT_TRUE(EmptyRect(&bounds));
    DisposeRgn(r);
}

TEST(Regions, OnlyARectOrNothingIsRectangular) {
    RgnHandle r = NewRgn();
    RgnHandle other = NewRgn();
    EXPECT_TRUE(IsRegionRectangular(r)) << "empty";
    SetRectRgn(r, 0, 0, 10, 10);
    EXPECT_TRUE(IsRegionRectangular(r));
    SetRectRgn(other, 10, 0, 20, 10);
    UnionRgn(r, other, r);
    EXPECT_TRUE(IsRegionRectangular(r)) << "two squares side by side make one rect";
    // This piece is 5 wide under a rect 20 wide, so the union no longer fills its bounds.
    SetRectRgn(other, 0, 10, 5, 20);
    UnionRgn(r, other, r);
    EXPECT_FALSE(IsRegionRectangular(r)) << "an L";
    DisposeRgn(other);
    DisposeRgn(r);
}

TEST(Regions, NullHandlesAreHarmless) {
    EXPECT_TRUE(EmptyRgn(nullptr));
    EXPECT_FALSE(PtInRgn(Point{0, 0}, nullptr));
    // There is no result to check here: the test passes if both calls return.
    UnionRgn(nullptr, nullptr, nullptr);
    DisposeRgn(nullptr);
}

TEST(Rects, SectAndUnionFollowQuickDrawsEdges) {
    const Rect a{0, 0, 10, 10};
    const Rect b{10, 0, 20, 10};  // touches a's bottom edge only
    Rect out;
    EXPECT_FALSE(SectRect(&a, &b, &out));
    EXPECT_TRUE(EmptyRect(&out));
    UnionRect(&a, &b, &out);
    const Rect both{0, 0, 20, 10};
    EXPECT_TRUE(EqualRect(&out, &both));
    Rect shrink = a;
    // Taking 6 from each side of a 10 x 10 square leaves nothing.
    InsetRect(&shrink, 6, 6);
    EXPECT_TRUE(EmptyRect(&shrink));
    EXPECT_TRUE(PtInRect(Point{9, 9}, &a));
    EXPECT_FALSE(PtInRect(Point{10, 9}, &a));
}

}  // namespace
