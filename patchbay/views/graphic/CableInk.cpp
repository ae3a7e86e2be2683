/*
 * Works out which pixels a cable's polyline may touch and draws polylines without the segments
 * that cannot show. InkOf pads one segment into a rect, and the route functions build on it to
 * list, bound or test a whole route. Disjoint cuts overlapping rects apart. ClippedLines keeps its
 * own pen position and brings the port's pen there only when a line needs it or when it is
 * destroyed.
 */
#include "CableInk.h"

#include <algorithm>

#include "QDPen.h"
#include "QDRects.h"
#include "QDRegions.h"
#include "QDShapes.h"

namespace cableink {

namespace {

// Nothing is clamped: coordinates must fit 16 bits once shifted.
SInt16 Q(std::int32_t v) { return static_cast<SInt16>(v); }

// The widest pen a cable is drawn with: a line's pixels lie within this much right and below its points.
constexpr std::int32_t kWidestPen = 3;

}  // namespace

Rect InkOf(CPoint a, CPoint b, CPoint shift) {
    // The points may come in either order. From x 10, y 20 to x 50, y 20 without shift, the rect
    // has top 17, left 7, bottom 26 and right 56.
    return Rect{Q(std::min(a.y, b.y) + shift.y - kInkBefore), Q(std::min(a.x, b.x) + shift.x - kInkBefore),
                Q(std::max(a.y, b.y) + shift.y + kInkAfter), Q(std::max(a.x, b.x) + shift.x + kInkAfter)};
}

void AddRouteInk(std::vector<Rect>& rects, const std::vector<CPoint>& route, CPoint shift) {
    if (route.size() == 1) rects.push_back(InkOf(route.front(), route.front(), shift));
    for (std::size_t i = 1; i < route.size(); ++i) rects.push_back(InkOf(route[i - 1], route[i], shift));
}

Rect RouteInkBounds(const std::vector<CPoint>& route, CPoint shift) {
    // Meet finds no shared pixel with this empty rect, so an empty route counts as touching
    // nothing.
    if (route.empty()) return Rect{0, 0, 0, 0};
    CPoint least = route.front();
    CPoint most = route.front();
    for (const CPoint& p : route) {
        least = CPoint{std::min(least.x, p.x), std::min(least.y, p.y)};
        most = CPoint{std::max(most.x, p.x), std::max(most.y, p.y)};
    }
    return InkOf(least, most, shift);
}

bool RouteInkMeets(const std::vector<CPoint>& route, CPoint shift, RgnHandle region, const Rect& bounds) {
    // This early test spares a region call per segment; without a region the segment tests are
    // already cheap.
    if (region != nullptr && !Meet(RouteInkBounds(route, shift), bounds)) return false;
    const auto meets = [&](const Rect& r) { return Meet(r, bounds) && (region == nullptr || RectInRgn(&r, region)); };
    if (route.size() == 1) return meets(InkOf(route.front(), route.front(), shift));
    for (std::size_t i = 1; i < route.size(); ++i) {
        if (meets(InkOf(route[i - 1], route[i], shift))) return true;
    }
    return false;
}

std::vector<Rect> Disjoint(const std::vector<Rect>& rects) {
    std::vector<Rect> out;
    std::vector<Rect> pieces;
    std::vector<Rect> cut;
    // The rects in out never overlap: each new one is cut by all of them before its remains are
    // added. After 0,0,10,10 (top, left, bottom, right), the rect 5,5,15,15 leaves 10,5,15,15 and
    // 5,10,10,15.
    for (const Rect& r : rects) {
        if (EmptyRect(&r)) continue;
        pieces.assign(1, r);
        for (const Rect& taken : out) {
            cut.clear();
            for (const Rect& p : pieces) {
                Rect common;
                if (!SectRect(&p, &taken, &common)) {
                    cut.push_back(p);
                    continue;
                }
                // What of p lies above, below, left and right of the common part.
                const Rect parts[] = {{p.top, p.left, common.top, p.right},
                                      {common.bottom, p.left, p.bottom, p.right},
                                      {common.top, p.left, common.bottom, common.left},
                                      {common.top, common.right, common.bottom, p.right}};
                for (const Rect& part : parts) {
                    if (!EmptyRect(&part)) cut.push_back(part);
                }
            }
            // Once a rect is wholly covered, pieces is empty and nothing is added for it.
            pieces.swap(cut);
        }
        out.insert(out.end(), pieces.begin(), pieces.end());
    }
    return out;
}

// Emptiness is kept apart because the pen's width in LineTo's test could let a line pass against
// bounds of no width.
ClippedLines::ClippedLines(const Rect& bounds)
    : m_bounds(bounds), m_boundsEmpty(bounds.left >= bounds.right || bounds.top >= bounds.bottom) {}

// This moves the pen of whichever port is current, so the object must go before the port is
// switched.
ClippedLines::~ClippedLines() {
    if (!m_penThere) ::MoveTo(Q(m_h), Q(m_v));
}

void ClippedLines::MoveTo(std::int32_t h, std::int32_t v) {
    m_h = h;
    m_v = v;
    m_penThere = false;
}

// With bounds starting at 100, a line reaching 98 is drawn (100 < 101), but one reaching 97 is
// not.
void ClippedLines::LineTo(std::int32_t h, std::int32_t v) {
    // The pixels of the line lie between its points and kWidestPen right of and below the farther ones.
    const bool meets = !m_boundsEmpty && std::min(m_h, h) < m_bounds.right &&
                       m_bounds.left < std::max(m_h, h) + kWidestPen && std::min(m_v, v) < m_bounds.bottom &&
                       m_bounds.top < std::max(m_v, v) + kWidestPen;
    if (meets) {
        if (!m_penThere) ::MoveTo(Q(m_h), Q(m_v));
        ::LineTo(Q(h), Q(v));
    }
    // After a skipped line the port's pen lags behind, so the next line drawn must first move it
    // to its own start.
    m_penThere = meets;
    m_h = h;
    m_v = v;
}

void ClippedLines::Line(std::int32_t h0, std::int32_t v0, std::int32_t h1, std::int32_t v1) {
    MoveTo(h0, v0);
    LineTo(h1, v1);
}

void ClippedLines::Route(const std::vector<CPoint>& route, CPoint shift) {
    // A route of one point only sets the position and draws nothing.
    if (route.empty()) return;
    MoveTo(route.front().x + shift.x, route.front().y + shift.y);
    for (std::size_t i = 1; i < route.size(); ++i) LineTo(route[i].x + shift.x, route[i].y + shift.y);
}

}  // namespace cableink
