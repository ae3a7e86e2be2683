/*
 * Holds a ranged value and turns mouse presses into messages. ClickSelf finds the hot spot,
 * TrackHotSpot follows the mouse until release while HotSpotAction updates the pushed look, and a
 * release inside leads to HotSpotResult, which by default broadcasts the value message. SetValue
 * broadcasts too, but just for a real change.
 */
#include "LControl.h"

#include <algorithm>

#include "LStream.h"
#include "QDPen.h"
#include "QDPorts.h"
#include "QDShapes.h"
#include "QDText.h"
#include "UMouseTracking.h"
#include "UPPobFormat.h"
#include "detail/Geometry.h"

LControl::LControl(const SPaneInfo& info, MessageT valueMessage, SInt32 value, SInt32 minimum, SInt32 maximum)
    : LPane(info), mValueMessage(valueMessage), mValue(value), mMinValue(minimum), mMaxValue(maximum) {}

LControl::LControl(LStream* stream) : LPane(stream) {
    *stream >> mValueMessage >> mValue >> mMinValue >> mMaxValue;
    mTitle = stream->ReadPString();
}

void LControl::SetValue(SInt32 value) {
    // std::clamp needs an upper bound no lower than the lower one, so the minimum wins when the
    // limits cross: with minimum 10 and maximum 5, any value becomes 10.
    value = std::clamp(value, mMinValue, std::max(mMinValue, mMaxValue));
    if (value == mValue) {
        return;
    }
    mValue = value;
    Refresh();
    BroadcastValueMessage();
}

void LControl::SetMinValue(SInt32 minimum) {
    mMinValue = minimum;
    if (mValue < minimum) {
        // The new limit is already stored, so SetValue clamps against it: value 3 with the minimum
        // raised to 5 becomes 5 and is broadcast.
        SetValue(minimum);
    }
    Refresh();
}

void LControl::SetMaxValue(SInt32 maximum) {
    mMaxValue = maximum;
    if (mValue > maximum) {
        SetValue(maximum);
    }
    Refresh();
}

StringPtr LControl::GetDescriptor(Str255 outDescriptor) const {
    // A Pascal string keeps its length in one byte, so the copy stops at 255 characters while
    // mTitle stays whole.
    const std::size_t n = std::min<std::size_t>(mTitle.size(), 255);
    outDescriptor[0] = static_cast<UInt8>(n);
    std::copy_n(mTitle.begin(), n, outDescriptor + 1);
    return outDescriptor;
}

void LControl::SetDescriptor(ConstStr255Param descriptor) {
    mTitle.assign(reinterpret_cast<const char*>(descriptor + 1), descriptor[0]);
    Refresh();
}

void LControl::BroadcastValueMessage() {
    if (mValueMessage != msg_Nothing) {
        // The parameter points at the control's own value, valid for as long as the control.
        BroadcastMessage(mValueMessage, &mValue);
    }
}

SInt16 LControl::FindHotSpot(Point) const { return kControlButtonPart; }

bool LControl::PointInHotSpot(Point portPoint, SInt16) const { return PointIsInFrame(portPoint.h, portPoint.v); }

bool LControl::TrackHotSpot(SInt16 hotSpot, Point portPoint, SInt16) {
    bool inside = PointInHotSpot(portPoint, hotSpot);
    // Passing false as the previous state makes a press that starts inside count as an entry,
    // which shows the control pushed at once.
    HotSpotAction(hotSpot, inside, false);
    while (StillDown()) {
        Point global;
        GetGlobalMouse(&global);
        Point port = global;
        GlobalToPortPoint(port);
        const bool now = PointInHotSpot(port, hotSpot);
        HotSpotAction(hotSpot, now, inside);
        inside = now;
    }
    // Where the button went up decides.
    Point global;
    GetGlobalMouse(&global);
    Point port = global;
    GlobalToPortPoint(port);
    const bool released = PointInHotSpot(port, hotSpot);
    // Undoes the pushed look if the last poll left it on, so the control is drawn released before
    // HotSpotResult runs.
    if (inside) {
        HotSpotAction(hotSpot, false, true);
    }
    return released;
}

void LControl::HotSpotAction(SInt16, bool currentInside, bool previousInside) {
    // Called on each poll of the mouse, but redraws just when the pointer crosses the edge of the
    // hot spot.
    if (currentInside != previousInside) {
        mPushed = currentInside;
        Refresh();
    }
}

void LControl::HotSpotResult(SInt16) { BroadcastValueMessage(); }

void LControl::SimulateHotSpotClick(SInt16 hotSpot) {
    if (!IsEnabled()) {
        return;
    }
    // The enter and leave pair ends with mPushed false, the same state a tracked click leaves
    // before its result.
    HotSpotAction(hotSpot, true, false);
    HotSpotAction(hotSpot, false, true);
    HotSpotResult(hotSpot);
}

void LControl::ClickSelf(const SMouseDownEvent& event) {
    const SInt16 hotSpot = FindHotSpot(event.whereLocal);
    if (hotSpot == kControlNoPart) {
        return;
    }
    if (TrackHotSpot(hotSpot, event.whereLocal, static_cast<SInt16>(event.macEvent.modifiers))) {
        HotSpotResult(hotSpot);
    }
}

void LControl::DrawTitle(const Rect& box) const {
    Str255 title;
    // Goes through the virtual GetDescriptor, so a subclass that overrides it also changes the
    // title drawn.
    GetDescriptor(title);
    FontInfo info;
    TextFont(0);
    TextSize(12);
    TextFace(normal);
    GetFontInfo(&info);
    const SInt16 width = StringWidth(title);
    const SInt16 h = detail::Clamp16(box.left + (box.right - box.left - width) / 2);
    // Centres ascent plus descent, then steps down to the baseline: a box from 0 to 20 with ascent
    // 12 and descent 3 gives 5 / 2 + 12 = 14.
    const SInt16 v = detail::Clamp16(box.top + (box.bottom - box.top - info.ascent - info.descent) / 2 + info.ascent);
    const RGBColor grey = {0x8080, 0x8080, 0x8080};
    const RGBColor black = {0, 0, 0};
    RGBForeColor(IsEnabled() ? &black : &grey);
    MoveTo(h, v);
    DrawString(title);
    RGBForeColor(&black);
}
