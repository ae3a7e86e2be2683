// Where a cable's drawing lands, so that a change redraws only the pixels it touches and a redraw of a small part
// costs that part: the rects a route's drawing may touch, those rects made disjoint, and lines that draw only
// where they can show.
#pragma once

#include <cstdint>
#include <vector>

#include "QDRegions.h"
#include "TarnValueTypes.h"

namespace cableink {

// How far a cable's drawing reaches beyond its route: the selected cable's 3-pixel pen one pixel up and left of
// it, the shadows up to 4 pixels down and right with end stubs reaching 2 pixels back, pens up to 3 pixels wide.
// Rect sides of QuickDraw: right and bottom are the first pixel outside.
inline constexpr std::int32_t kInkBefore = 3;
inline constexpr std::int32_t kInkAfter = 6;

// What drawing the segment from a to b (moved by shift) may touch.
Rect InkOf(CPoint a, CPoint b, CPoint shift);

// The rects drawing the route (moved by shift) may touch, segment by segment, so that a long bent cable gives two
// thin strips rather than the rectangle around it; a route of one point gives that point's.
void AddRouteInk(std::vector<Rect>& rects, const std::vector<CPoint>& route, CPoint shift);

// What drawing the whole route (moved by shift) may touch, as one rect: one pass over its points tells that a
// cable misses a part being drawn, whatever its segments.
Rect RouteInkBounds(const std::vector<CPoint>& route, CPoint shift);

// True when drawing the route (moved by shift into the region's coordinates) may touch the region, whose bounds
// are given: most cables miss the bounds, which takes no region arithmetic to tell. A null region is the rect of
// its bounds, which takes none at all.
bool RouteInkMeets(const std::vector<CPoint>& route, CPoint shift, RgnHandle region, const Rect& bounds);

// True when the rects share a pixel (QuickDraw sides: right and bottom outside), without a call per pair.
inline bool Meet(const Rect& a, const Rect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom && a.left < a.right &&
           a.top < a.bottom && b.left < b.right && b.top < b.bottom;
}

// The rects' pixels as rects that do not overlap, so that none is drawn twice (fanned-out cables share their
// first segments).
std::vector<Rect> Disjoint(const std::vector<Rect>& rects);

// Lines in the current port's pen, drawn only where they may meet `bounds` (local coordinates): a line wholly
// outside them moves the pen without drawing, which leaves the same pixels at a fraction of the cost. The port's
// pen is moved only before a line that draws, and at the end to where plain MoveTo and LineTo would leave it.
class ClippedLines {
public:
    explicit ClippedLines(const Rect& bounds);
    ~ClippedLines();
    ClippedLines(const ClippedLines&) = delete;
    ClippedLines& operator=(const ClippedLines&) = delete;

    void MoveTo(std::int32_t h, std::int32_t v);
    void LineTo(std::int32_t h, std::int32_t v);
    void Line(std::int32_t h0, std::int32_t v0, std::int32_t h1, std::int32_t v1);
    // The whole route moved by shift.
    void Route(const std::vector<CPoint>& route, CPoint shift);

private:
    Rect m_bounds;
    bool m_boundsEmpty;
    std::int32_t m_h = 0;
    std::int32_t m_v = 0;
    bool m_penThere = true;  // the port's pen is where the calls so far leave it
};

}  // namespace cableink
