/*
 * Drags a region's outline in the current port by drawing it in XOR, so a second drawing at the
 * same offset removes the first. The loop turns each mouse position into an offset from the start
 * point, after the limit rectangle and the axis have been applied, and redraws only when that
 * offset changes. The drawings must stay paired, and the region itself is back in place after each
 * one.
 */
#include "DragGrayRgn.h"

#include <algorithm>

#include "QDPen.h"
#include "QDPorts.h"
#include "QDRects.h"
#include "QDRegions.h"
#include "QDShapes.h"
#include "UMouseTracking.h"
#include "UDrawingState.h"

namespace {

constexpr SInt32 kReleasedOutside = static_cast<SInt32>(0x80008000u);

// The outline at an offset from where the region lies; drawing it again at the same offset erases it.
void drawOutline(RgnHandle region, SInt16 dh, SInt16 dv) {
    if (region == nullptr) {
        return;
    }
    // The region is shifted only for the drawing and shifted back afterwards, so offsets are
    // measured from its original place and do not add up.
    OffsetRgn(region, dh, dv);
    FrameRgn(region);
    OffsetRgn(region, static_cast<SInt16>(-dh), static_cast<SInt16>(-dv));
    // On the screen at once, as the outline follows the mouse.
    GrafPtr port = nullptr;
    GetPort(&port);
    QDFlushPortBuffer(port, nullptr);
}

Point offsetFor(Point mouse, Point start, const Rect* limit, SInt16 axis) {
    if (limit != nullptr) {
        // A rectangle's right and bottom edges lie outside it, so with left 10 and right 50 a
        // mouse at 70 is held at 49. The inner max keeps the upper bound from falling below the
        // lower one for an empty rectangle, which std::clamp does not allow.
        mouse.h = std::clamp(mouse.h, limit->left, static_cast<SInt16>(std::max<SInt32>(limit->left, limit->right - 1)));
        mouse.v = std::clamp(mouse.v, limit->top, static_cast<SInt16>(std::max<SInt32>(limit->top, limit->bottom - 1)));
    }
    Point offset = {static_cast<SInt16>(mouse.v - start.v), static_cast<SInt16>(mouse.h - start.h)};
    // The axis is applied after the limit, so the dropped direction is 0 whatever the clamping
    // did.
    if (axis == hAxisOnly) {
        offset.v = 0;
    } else if (axis == vAxisOnly) {
        offset.h = 0;
    }
    return offset;
}

}  // namespace

SInt32 DragGrayRgn(RgnHandle region, Point start, const Rect* limitRect, const Rect* slopRect, SInt16 axis, void*) {
    StColorPenState keep;
    StColorPenState::Normalize();
    Pattern gray;
    GetQDGlobalsGray(&gray);
    PenPat(&gray);
    PenMode(patXor);
    Point offset = {0, 0};
    drawOutline(region, 0, 0);
    Point mouse = start;
    while (StillDown()) {
        GetMouse(&mouse);
        const Point now = offsetFor(mouse, start, limitRect, axis);
        // Skipping an unchanged offset avoids erasing and redrawing the outline while the mouse
        // rests or moves only along the blocked axis.
        if (now.h != offset.h || now.v != offset.v) {
            drawOutline(region, offset.h, offset.v);
            offset = now;
            drawOutline(region, offset.h, offset.v);
        }
    }
    GetMouse(&mouse);
    // Erases the last outline before the slop test, so it is gone whichever way the call returns.
    drawOutline(region, offset.h, offset.v);
    if (slopRect != nullptr && !PtInRect(mouse, slopRect)) {
        return kReleasedOutside;
    }
    // Worked out again from the release point, which may differ from the last position drawn.
    offset = offsetFor(mouse, start, limitRect, axis);
    // Going through UInt16 stops a negative horizontal offset from spreading its sign into the
    // high half: v = -2 and h = 5 give 0xFFFE0005, and v = 0 and h = -1 give 0x0000FFFF.
    return static_cast<SInt32>((static_cast<UInt32>(static_cast<UInt16>(offset.v)) << 16) |
                               static_cast<UInt16>(offset.h));
}
