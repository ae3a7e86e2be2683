// A control: a pane with a value in [minimum, maximum] that tells its listeners of changes with its value message
// (the value as the parameter). A press is tracked over the control's hot spots until the mouse is released.
#pragma once

#include <string>

#include "LBroadcaster.h"
#include "LPane.h"

// Part codes of the controls' hot spots.
enum : SInt16 {
    kControlNoPart = 0,
    kControlButtonPart = 10,
    kControlUpButtonPart = 20,
    kControlDownButtonPart = 21,
    kControlPageUpPart = 22,
    kControlPageDownPart = 23,
    kControlIndicatorPart = 129,
};

class LControl : public LPane, public LBroadcaster {
public:
    LControl(const SPaneInfo& info, MessageT valueMessage, SInt32 value, SInt32 minimum, SInt32 maximum);
    // From a layout (PPobLayout::Control): value message, value, minimum, maximum, title.
    explicit LControl(LStream* stream);

    MessageT GetValueMessage() const { return mValueMessage; }
    void SetValueMessage(MessageT message) { mValueMessage = message; }
    SInt32 GetValue() const override { return mValue; }
    // Keeps the value in range; a change redraws the control and broadcasts the value message.
    void SetValue(SInt32 value) override;
    virtual void IncrementValue(SInt32 delta) { SetValue(mValue + delta); }
    SInt32 GetMinValue() const { return mMinValue; }
    SInt32 GetMaxValue() const { return mMaxValue; }
    virtual void SetMinValue(SInt32 minimum);
    virtual void SetMaxValue(SInt32 maximum);
    StringPtr GetDescriptor(Str255 outDescriptor) const override;
    void SetDescriptor(ConstStr255Param descriptor) override;
    const std::string& GetTitle() const { return mTitle; }
    virtual void BroadcastValueMessage();

    // Tracks a press on the part until release; true when it was released over the part.
    virtual bool TrackHotSpot(SInt16 hotSpot, Point portPoint, SInt16 modifiers);
    // The part under the port point; kControlNoPart when none.
    virtual SInt16 FindHotSpot(Point portPoint) const;
    virtual bool PointInHotSpot(Point portPoint, SInt16 hotSpot) const;
    virtual void HotSpotAction(SInt16 hotSpot, bool currentInside, bool previousInside);
    virtual void HotSpotResult(SInt16 hotSpot);
    // Presses the control as a click would, without the mouse (keyboard equivalents, default buttons).
    virtual void SimulateHotSpotClick(SInt16 hotSpot);
    bool IsPushed() const { return mPushed; }

protected:
    void ClickSelf(const SMouseDownEvent& event) override;
    void EnableSelf() override { Refresh(); }
    void DisableSelf() override { Refresh(); }
    // Draws the title centred in the rectangle, dimmed when the control is disabled.
    void DrawTitle(const Rect& box) const;

    MessageT mValueMessage = 0;
    SInt32 mValue = 0;
    SInt32 mMinValue = 0;
    SInt32 mMaxValue = 0;
    std::string mTitle;
    bool mPushed = false;
};
