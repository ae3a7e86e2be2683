// Coordinate helpers: frames are kept in 32 bits and handed to QuickDraw in 16.
#pragma once

#include <algorithm>

#include "PPTypes.h"
#include "QDRects.h"
#include "QDRegions.h"

namespace detail {

inline SInt16 Clamp16(SInt32 v) { return static_cast<SInt16>(std::clamp<SInt32>(v, -32768, 32767)); }

inline Rect PortRect(SPoint32 topLeft, SDimension16 size) {
    return Rect{Clamp16(topLeft.v), Clamp16(topLeft.h), Clamp16(topLeft.v + size.height),
                Clamp16(topLeft.h + size.width)};
}

// True when the rect and the region share a pixel; the bounds first, which settle most panes of a small update
// without region arithmetic.
inline bool Meets(const Rect& r, RgnHandle region) {
    Rect bounds;
    Rect common;
    GetRegionBounds(region, &bounds);
    return SectRect(&r, &bounds, &common) && RectInRgn(&r, region);
}

}  // namespace detail
