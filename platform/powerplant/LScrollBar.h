// A scroll bar. Pressing an arrow or the track broadcasts msg_ScrollAction (205) with an SScrollBarAction record
// for each pass of the press (the listener scrolls and changes the value); dragging the thumb with live tracking
// sets the value and broadcasts 205 with the thumb part (129) whenever it changes; releasing the thumb
// broadcasts msg_ThumbDragged (204) with the bar.
#pragma once

#include "LControl.h"

class LScrollBar;

struct SScrollBarAction {
    LScrollBar* scrollBar;
    SInt16 hotSpot;
    SInt32 value;
};

class LScrollBar : public LControl {
public:
    static constexpr ClassIDT class_ID = 0x73626172;  // 'sbar'

    LScrollBar(const SPaneInfo& info, MessageT valueMessage, SInt32 value, SInt32 minimum, SInt32 maximum,
               bool liveTracking);
    // From a layout (PPobLayout::ScrollBar): the control's data, then the live-tracking flag.
    explicit LScrollBar(LStream* stream);

    bool IsVertical() const { return mFrameSize.height >= mFrameSize.width; }
    bool IsLiveTracking() const { return mLiveTracking; }
    SInt16 FindHotSpot(Point portPoint) const override;
    bool PointInHotSpot(Point portPoint, SInt16 hotSpot) const override;
    bool TrackHotSpot(SInt16 hotSpot, Point portPoint, SInt16 modifiers) override;
    void HotSpotResult(SInt16) override {}
    // The thumb's rectangle in port coordinates.
    Rect CalcThumbRect() const;

protected:
    void DrawSelf() override;

private:
    SInt32 ValueAt(Point portPoint, SInt32 grabOffset) const;
    bool mLiveTracking = true;
};
