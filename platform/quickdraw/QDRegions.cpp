/*
 * Does region arithmetic by reading a QRegion out of each handle with RegionOf, letting Qt combine
 * them and storing the outcome with SetRegion. A null handle reads as the empty region, and a
 * write to it is dropped, so the operations need no null checks of their own.
 */
#include "QDRegions.h"

#include "detail/Region.h"

namespace {

// QRect includes its right and bottom pixels where a Rect stops short of them, so 0 to 10 becomes
// 0 to 9. An empty or reversed rect becomes the null QRect, and so an empty region.
QRect ToQRect(SInt16 left, SInt16 top, SInt16 right, SInt16 bottom) {
    if (right <= left || bottom <= top) return QRect();
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

}  // namespace

namespace platform::qd {

// Answers by value: later changes to the handle's region do not reach the copy, and Qt shares the
// data until one side changes.
QRegion RegionOf(RgnHandle handle) {
    return handle != nullptr && *handle != nullptr ? (*handle)->region : QRegion();
}

void SetRegion(RgnHandle handle, const QRegion& region) {
    if (handle != nullptr && *handle != nullptr) (*handle)->region = region;
}

}  // namespace platform::qd

using namespace platform::qd;

RgnHandle NewRgn() {
    // The handle is a master pointer of its own, so that the region can be reached as **handle.
    return new MacRegion*(new MacRegion{});
}

void DisposeRgn(RgnHandle region) {
    if (region == nullptr) return;
    // The region goes first because its address is read through the handle. The handle is dead
    // afterwards, so every copy of it must be dropped.
    delete *region;
    delete region;
}

void CopyRgn(RgnHandle from, RgnHandle to) {
    // Copies the contents into the existing handle, so to must come from NewRgn, and the two
    // regions stay independent.
    SetRegion(to, RegionOf(from));
}

void SetEmptyRgn(RgnHandle region) {
    SetRegion(region, QRegion());
}

void RectRgn(RgnHandle region, const Rect* r) {
    // A null rect leaves the region as it was and does not empty it.
    if (r != nullptr) SetRegion(region, QRegion(ToQRect(r->left, r->top, r->right, r->bottom)));
}

void SetRectRgn(RgnHandle region, SInt16 left, SInt16 top, SInt16 right, SInt16 bottom) {
    SetRegion(region, QRegion(ToQRect(left, top, right, bottom)));
}

void OffsetRgn(RgnHandle region, SInt16 dh, SInt16 dv) {
    SetRegion(region, RegionOf(region).translated(dh, dv));
}

void UnionRgn(RgnHandle a, RgnHandle b, RgnHandle result) {
    SetRegion(result, RegionOf(a) | RegionOf(b));
}

void SectRgn(RgnHandle a, RgnHandle b, RgnHandle result) {
    SetRegion(result, RegionOf(a) & RegionOf(b));
}

void DiffRgn(RgnHandle a, RgnHandle b, RgnHandle result) {
    SetRegion(result, RegionOf(a) - RegionOf(b));
}

void XorRgn(RgnHandle a, RgnHandle b, RgnHandle result) {
    SetRegion(result, RegionOf(a) ^ RegionOf(b));
}

Boolean PtInRgn(Point point, RgnHandle region) {
    return RegionOf(region).contains(QPoint(point.h, point.v));
}

Boolean RectInRgn(const Rect* r, RgnHandle region) {
    // Sharing a single pixel is enough; the rect need not lie wholly inside the region.
    return r != nullptr && RegionOf(region).intersects(ToQRect(r->left, r->top, r->right, r->bottom));
}

Boolean EmptyRgn(RgnHandle region) {
    return RegionOf(region).isEmpty();
}

Boolean IsRegionRectangular(RgnHandle region) {
    // An empty region counts 0 rects and a plain one 1, while an L shape needs at least 2.
    return RegionOf(region).rectCount() <= 1;
}

Rect* GetRegionBounds(RgnHandle region, Rect* bounds) {
    if (bounds == nullptr) return bounds;
    // The inclusive corners become exclusive edges again, the reverse of ToQRect: pixels 0 to 9
    // give a right edge of 10.
    const QRect box = RegionOf(region).boundingRect();
    *bounds = box.isEmpty() ? Rect{0, 0, 0, 0}
                            : Rect{static_cast<SInt16>(box.top()), static_cast<SInt16>(box.left()),
                                   static_cast<SInt16>(box.bottom() + 1), static_cast<SInt16>(box.right() + 1)};
    return bounds;
}
