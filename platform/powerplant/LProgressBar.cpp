/*
 * Draws a framed bar that is filled in proportion to the control's value, or striped when the
 * amount of work is unknown. The range and value live in LControl; only the indeterminate flag is
 * kept here, and DrawSelf picks the look from it.
 */
#include "LProgressBar.h"

#include "LStream.h"
#include "QDPen.h"
#include "QDShapes.h"
#include "detail/Geometry.h"

LProgressBar::LProgressBar(const SPaneInfo& info, SInt32 value, SInt32 minimum, SInt32 maximum, bool indeterminate)
    : LControl(info, 0, value, minimum, maximum), mIndeterminate(indeterminate) {}

LProgressBar::LProgressBar(LStream* stream) : LControl(stream) {
    bool indeterminate = false;
    *stream >> indeterminate;
    mIndeterminate = indeterminate;
}

void LProgressBar::SetIndeterminateFlag(bool indeterminate, bool refresh) {
    mIndeterminate = indeterminate;
    if (refresh) {
        Refresh();
    }
}

void LProgressBar::SetMaxValue(SInt32 maximum) { LControl::SetMaxValue(maximum); }

void LProgressBar::DrawSelf() {
    Rect frame;
    CalcLocalFrameRect(frame);
    const RGBColor black = {0, 0, 0};
    const RGBColor fill = {0x3333, 0x6666, 0xCCCC};
    PenNormal();
    RGBForeColor(&black);
    EraseRect(&frame);
    FrameRect(&frame);
    Rect inside = frame;
    // One pixel in on each side, so that the fill does not paint over the frame line.
    inside.top = detail::Clamp16(inside.top + 1);
    inside.left = detail::Clamp16(inside.left + 1);
    inside.bottom = detail::Clamp16(inside.bottom - 1);
    inside.right = detail::Clamp16(inside.right - 1);
    RGBForeColor(&fill);
    if (mIndeterminate) {
        // Stripes are 4 pixels wide and 8 apart; the last is cut at the right edge.
        for (SInt32 h = inside.left; h < inside.right; h += 8) {
            Rect stripe = {inside.top, detail::Clamp16(h), inside.bottom, detail::Clamp16(std::min<SInt32>(h + 4, inside.right))};
            PaintRect(&stripe);
        }
    } else if (mMaxValue > mMinValue) {
        // The product is taken in 64 bits so that large values do not overflow. A 100-pixel bar at
        // 20 of 0..50 fills 40 pixels; an empty range never reaches this division.
        const SInt64 width = static_cast<SInt64>(inside.right - inside.left) * (mValue - mMinValue) / (mMaxValue - mMinValue);
        inside.right = detail::Clamp16(inside.left + static_cast<SInt32>(width));
        PaintRect(&inside);
    }
    RGBForeColor(&black);
}
