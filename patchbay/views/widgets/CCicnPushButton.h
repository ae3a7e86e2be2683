// Controls of the node boxes and dialogs: a colour-icon button that reports being pressed and released (the
// identify button), and an invisible control that reports clicks or double clicks.
#pragma once

#include "LCicnButton.h"
#include "QDColorIcons.h"

class CCicnPushButton : public LCicnButton {
public:
    static constexpr ClassIDT class_ID = 0x4349434E;  // 'CICN'

    // From a layout: the data of a colour-icon button.
    explicit CCicnPushButton(LStream* stream);
    CCicnPushButton(const SPaneInfo& info, ResIDT normalID, ResIDT pushedID);
    ~CCicnPushButton() override;

    // Broadcast with a pointer to the control's value when the button goes down and when it comes back up; 0
    // broadcasts nothing.
    void SetPressMessage(MessageT message) { mPressMessage = message; }
    void SetReleaseMessage(MessageT message) { mReleaseMessage = message; }
    MessageT GetPressMessage() const { return mPressMessage; }
    MessageT GetReleaseMessage() const { return mReleaseMessage; }

    void HotSpotAction(SInt16 hotSpot, bool currentInside, bool previousInside) override;
    // A finished click shows the normal icon and reports the release; the value message never goes out.
    void HotSpotResult(SInt16 hotSpot) override;

private:
    CIconHandle Icon(bool pushed);

    CIconHandle mNormalIcon = nullptr;
    CIconHandle mPushedIcon = nullptr;
    bool mPressed = false;
    MessageT mPressMessage = 0;
    MessageT mReleaseMessage = 0;
};

class CTransparentCtrl : public LControl {
public:
    static constexpr ClassIDT class_ID = 0x54726E43;  // 'TrnC'

    enum : UInt8 { kRespondAtOnce = 0, kRespondToDoubleClick = 1 };

    CTransparentCtrl();
    // Any mode other than 0 and 1 tracks the press as a control does.
    CTransparentCtrl(const SPaneInfo& info, MessageT valueMessage, UInt8 responseMode);
    // From a layout: the data of a control; the mode is 0.
    explicit CTransparentCtrl(LStream* stream);

    UInt8 GetResponseMode() const { return mResponseMode; }
    bool TrackHotSpot(SInt16 hotSpot, Point portPoint, SInt16 modifiers) override;
    // Broadcasts the value message with the control itself as the parameter.
    void HotSpotResult(SInt16 hotSpot) override;

protected:
    void DrawSelf() override {}

private:
    UInt8 mResponseMode = kRespondAtOnce;
};
