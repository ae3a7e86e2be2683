/*
 * Sends messages while the mouse goes down on and off an icon button, and turns clicks on an
 * undrawn control into its value message. HotSpotAction does the button's work each time the mouse
 * crosses its edge, and HotSpotResult ends a click through the same path. mPressed ties a release
 * message to a press message sent before it.
 */
#include "CCicnPushButton.h"

#include "LStream.h"
#include "UDrawingState.h"

CCicnPushButton::CCicnPushButton(LStream* stream) : LCicnButton(stream) {
    mNormalIcon = GetCIcon(mNormalID);
    mPushedIcon = GetCIcon(mPushedID);
}

CCicnPushButton::CCicnPushButton(const SPaneInfo& info, ResIDT normalID, ResIDT pushedID)
    : LCicnButton(info, msg_Nothing, normalID, pushedID) {
    mNormalIcon = GetCIcon(mNormalID);
    mPushedIcon = GetCIcon(mPushedID);
}

CCicnPushButton::~CCicnPushButton() {
    if (mNormalIcon != nullptr) {
        DisposeCIcon(mNormalIcon);
    }
    if (mPushedIcon != nullptr) {
        DisposeCIcon(mPushedIcon);
    }
}

CIconHandle CCicnPushButton::Icon(bool pushed) {
    CIconHandle& icon = pushed ? mPushedIcon : mNormalIcon;
    // An icon that was not there at construction is asked for again. The reference stores it in
    // the member, so the destructor disposes of it.
    if (icon == nullptr) {
        icon = GetCIcon(pushed ? mPushedID : mNormalID);
    }
    return icon;
}

void CCicnPushButton::HotSpotAction(SInt16, bool currentInside, bool previousInside) {
    if (currentInside == previousInside) {
        return;
    }
    Rect frame;
    CalcLocalFrameRect(frame);
    StColorPenState keep;
    StColorPenState::Normalize();
    CIconHandle icon = Icon(currentInside);
    if (currentInside) {
        if (mPressMessage != 0) {
            BroadcastMessage(mPressMessage, &mValue);
            // Set only when a press message went out, so a button without one sends no release
            // either.
            mPressed = true;
        }
    } else if (mReleaseMessage != 0 && mPressed) {
        BroadcastMessage(mReleaseMessage, &mValue);
        mPressed = false;
    }
    if (icon != nullptr && FocusDraw()) {
        PlotCIconHandle(&frame, kAlignAbsoluteCenter, kTransformNone, icon);
    }
}

// Plays a finished click as the mouse leaving the button, which brings back the normal icon and
// sends the release.
void CCicnPushButton::HotSpotResult(SInt16 hotSpot) { HotSpotAction(hotSpot, false, true); }

CTransparentCtrl::CTransparentCtrl() : LControl(SPaneInfo{}, msg_Nothing, 0, 0, 1) {}

CTransparentCtrl::CTransparentCtrl(const SPaneInfo& info, MessageT valueMessage, UInt8 responseMode)
    : LControl(info, valueMessage, 0, 0, 1), mResponseMode(responseMode) {}

CTransparentCtrl::CTransparentCtrl(LStream* stream) : LControl(stream) {}

bool CTransparentCtrl::TrackHotSpot(SInt16 hotSpot, Point portPoint, SInt16 modifiers) {
    switch (mResponseMode) {
        case kRespondAtOnce: return true;
        // The first press of a double click is refused here, so it never gets as far as
        // HotSpotResult.
        case kRespondToDoubleClick: return LPane::GetClickCount() > 1;
        default: return LControl::TrackHotSpot(hotSpot, portPoint, modifiers);
    }
}

void CTransparentCtrl::HotSpotResult(SInt16) {
    if (mValueMessage != msg_Nothing) {
        BroadcastMessage(mValueMessage, this);
    }
}
