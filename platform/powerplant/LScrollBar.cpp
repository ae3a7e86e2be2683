/*
 * Maps between a control value and a thumb position, and turns presses into broadcasts.
 * CalcThumbRect goes from value to pixels and ValueAt goes back, so the two must use the same
 * arrow and thumb lengths. FindHotSpot names the part pressed and TrackHotSpot follows the mouse
 * until release. For arrows and track the bar leaves its value alone and relies on a listener to
 * change it; only a thumb drag sets the value here.
 */
#include "LScrollBar.h"

#include <algorithm>

#include "LStream.h"
#include "QDPen.h"
#include "QDRects.h"
#include "QDShapes.h"
#include "UMouseTracking.h"
#include "detail/Geometry.h"

namespace {

constexpr SInt32 kArrow = 16;
constexpr SInt32 kThumb = 16;

}  // namespace

LScrollBar::LScrollBar(const SPaneInfo& info, MessageT valueMessage, SInt32 value, SInt32 minimum, SInt32 maximum,
                       bool liveTracking)
    : LControl(info, valueMessage, value, minimum, maximum), mLiveTracking(liveTracking) {}

LScrollBar::LScrollBar(LStream* stream) : LControl(stream) {
    bool live = true;
    *stream >> live;
    mLiveTracking = live;
}

Rect LScrollBar::CalcThumbRect() const {
    Rect frame;
    CalcPortFrameRect(frame);
    const bool vertical = IsVertical();
    const SInt32 length = vertical ? frame.bottom - frame.top : frame.right - frame.left;
    // The distance the thumb can travel: a 148-pixel bar leaves 148 - 32 - 16 = 100. A bar too
    // short for its parts gets 0, which keeps the thumb against the first arrow.
    const SInt32 track = std::max<SInt32>(0, length - 2 * kArrow - kThumb);
    const SInt32 range = mMaxValue - mMinValue;
    // With 100 pixels of travel, value 25 of 0..50 gives an offset of 50. The 64-bit product
    // avoids overflow with large ranges.
    const SInt32 offset = range <= 0 ? 0 : static_cast<SInt32>(static_cast<SInt64>(track) * (mValue - mMinValue) / range);
    if (vertical) {
        const SInt32 top = frame.top + kArrow + offset;
        return {detail::Clamp16(top), frame.left, detail::Clamp16(top + kThumb), frame.right};
    }
    const SInt32 left = frame.left + kArrow + offset;
    return {frame.top, detail::Clamp16(left), frame.bottom, detail::Clamp16(left + kThumb)};
}

SInt16 LScrollBar::FindHotSpot(Point p) const {
    // With no range there is nothing to scroll, so no part of the bar reacts.
    if (!PointIsInFrame(p.h, p.v) || mMaxValue <= mMinValue) {
        return kControlNoPart;
    }
    Rect frame;
    CalcPortFrameRect(frame);
    const Rect thumb = CalcThumbRect();
    // The thumb is tested before the arrows, because on a very short bar it can overlap the second
    // one.
    if (PtInRect(p, &thumb)) {
        return kControlIndicatorPart;
    }
    const bool vertical = IsVertical();
    const SInt32 at = vertical ? p.v : p.h;
    const SInt32 start = vertical ? frame.top : frame.left;
    const SInt32 end = vertical ? frame.bottom : frame.right;
    if (at < start + kArrow) {
        return kControlUpButtonPart;
    }
    if (at >= end - kArrow) {
        return kControlDownButtonPart;
    }
    return at < (vertical ? thumb.top : thumb.left) ? kControlPageUpPart : kControlPageDownPart;
}

bool LScrollBar::PointInHotSpot(Point p, SInt16 hotSpot) const {
    // A thumb drag counts as inside anywhere in the frame, since the thumb itself moves during the
    // drag; other parts must still be the part under the point.
    return hotSpot == kControlIndicatorPart ? PointIsInFrame(p.h, p.v) : FindHotSpot(p) == hotSpot;
}

SInt32 LScrollBar::ValueAt(Point p, SInt32 grabOffset) const {
    Rect frame;
    CalcPortFrameRect(frame);
    const bool vertical = IsVertical();
    const SInt32 length = vertical ? frame.bottom - frame.top : frame.right - frame.left;
    // At least 1, because this length is a divisor here, unlike in CalcThumbRect.
    const SInt32 track = std::max<SInt32>(1, length - 2 * kArrow - kThumb);
    // Undoes CalcThumbRect: a point 70 down the bar, grabbed 4 into the thumb, gives 70 - 16 - 4 =
    // 50, which is value 25 on a 100-pixel track for 0..50.
    const SInt32 at = (vertical ? p.v - frame.top : p.h - frame.left) - kArrow - grabOffset;
    const SInt64 value = mMinValue + static_cast<SInt64>(at) * (mMaxValue - mMinValue) / track;
    // The mouse may be dragged far past either end, so the result is held to the range.
    return static_cast<SInt32>(std::clamp<SInt64>(value, mMinValue, mMaxValue));
}

bool LScrollBar::TrackHotSpot(SInt16 hotSpot, Point portPoint, SInt16) {
    if (hotSpot != kControlIndicatorPart) {
        // Arrows and the track act once per pass while the mouse stays on the part.
        bool inside = true;
        do {
            if (inside) {
                // The record lives on the stack for one broadcast, so a listener must not keep the
                // pointer.
                SScrollBarAction action{this, hotSpot, mValue};
                BroadcastMessage(msg_ScrollAction, &action);
            }
            Point global;
            GetGlobalMouse(&global);
            GlobalToPortPoint(global);
            // Looked up afresh on each pass: once paging brings the thumb under the mouse, the
            // part no longer matches and the actions stop.
            inside = PointInHotSpot(global, hotSpot);
        } while (StillDown());
        return false;
    }
    const Rect thumb = CalcThumbRect();
    // Keeping the distance from the thumb's edge to the press stops the thumb from jumping to the
    // mouse when the drag begins.
    const SInt32 grab = IsVertical() ? portPoint.v - thumb.top : portPoint.h - thumb.left;
    while (StillDown()) {
        Point global;
        GetGlobalMouse(&global);
        GlobalToPortPoint(global);
        const SInt32 value = ValueAt(global, grab);
        if (value != mValue && mLiveTracking) {
            SetValue(value);
            SScrollBarAction action{this, kControlIndicatorPart, mValue};
            BroadcastMessage(msg_ScrollAction, &action);
        }
    }
    Point global;
    GetGlobalMouse(&global);
    GlobalToPortPoint(global);
    // The release position counts in both modes; without live tracking this is the first time the
    // value changes.
    SetValue(ValueAt(global, grab));
    // The parameter is the bar itself here, not an SScrollBarAction, so listeners must check the
    // message before casting.
    BroadcastMessage(msg_ThumbDragged, this);
    return false;
}

void LScrollBar::DrawSelf() {
    Rect frame;
    CalcLocalFrameRect(frame);
    const RGBColor track = {0xDDDD, 0xDDDD, 0xDDDD};
    const RGBColor black = {0, 0, 0};
    PenNormal();
    RGBForeColor(&track);
    PaintRect(&frame);
    RGBForeColor(&black);
    FrameRect(&frame);
    const bool vertical = IsVertical();
    Rect first = frame;
    Rect last = frame;
    if (vertical) {
        first.bottom = detail::Clamp16(frame.top + kArrow);
        last.top = detail::Clamp16(frame.bottom - kArrow);
    } else {
        first.right = detail::Clamp16(frame.left + kArrow);
        last.left = detail::Clamp16(frame.right - kArrow);
    }
    FrameRect(&first);
    FrameRect(&last);
    if (mMaxValue > mMinValue && IsEnabled()) {
        Rect thumb = CalcThumbRect();
        Rect local;
        CalcLocalFrameRect(local);
        Rect port;
        CalcPortFrameRect(port);
        // CalcThumbRect answers in port coordinates but drawing is local: with the frame's left at
        // 200 in the port and 0 locally, the thumb shifts by -200.
        OffsetRect(&thumb, detail::Clamp16(local.left - port.left), detail::Clamp16(local.top - port.top));
        const RGBColor face = {0xAAAA, 0xAAAA, 0xAAAA};
        RGBForeColor(&face);
        PaintRect(&thumb);
        RGBForeColor(&black);
        FrameRect(&thumb);
    }
}
