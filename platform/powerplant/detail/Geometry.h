// Coordinate helpers: frames are kept in 32 bits and handed to QuickDraw in 16.
#pragma once

#include <algorithm>

#include "PPTypes.h"

namespace detail {

inline SInt16 Clamp16(SInt32 v) { return static_cast<SInt16>(std::clamp<SInt32>(v, -32768, 32767)); }

inline Rect PortRect(SPoint32 topLeft, SDimension16 size) {
    return Rect{Clamp16(topLeft.v), Clamp16(topLeft.h), Clamp16(topLeft.v + size.height),
                Clamp16(topLeft.h + size.width)};
}

}  // namespace detail
