/*
 * Draws a push button and a check box from the state their base control holds, and changes that
 * state. Loading from a stream leaves the base to read its part first. A hit on the check box
 * flips its value through SetValue, and the next drawing shows or omits the cross.
 */
#include "LStdButton.h"

#include "LStream.h"
#include "QDPen.h"
#include "QDRects.h"
#include "QDShapes.h"
#include "QDText.h"

LStdButton::LStdButton(const SPaneInfo& info, MessageT valueMessage, const std::string& title)
    : LControl(info, valueMessage, 0, 0, 1) {
    mTitle = title;
}

LStdButton::LStdButton(LStream* stream) : LControl(stream) {
    // The base constructor has already read the control's own data, so the flag is the next byte.
    bool isDefault = false;
    *stream >> isDefault;
    mIsDefault = isDefault;
}

void LStdButton::SetDefaultButton(bool isDefault) {
    // Setting the flag it already has causes no redraw.
    if (mIsDefault != isDefault) {
        mIsDefault = isDefault;
        Refresh();
    }
}

void LStdButton::DrawSelf() {
    Rect frame;
    CalcLocalFrameRect(frame);
    const RGBColor face = mPushed ? RGBColor{0x9999, 0x9999, 0x9999} : RGBColor{0xEEEE, 0xEEEE, 0xEEEE};
    const RGBColor black = {0, 0, 0};
    RGBForeColor(&face);
    PaintRect(&frame);
    RGBForeColor(&black);
    PenNormal();
    if (mIsDefault) {
        // FrameRect draws inside the rectangle, so the thicker pen leaves the button's size alone.
        PenSize(2, 2);
    }
    FrameRect(&frame);
    PenNormal();
    DrawTitle(frame);
}

LCheckBox::LCheckBox(const SPaneInfo& info, MessageT valueMessage, SInt32 value, const std::string& title)
    : LControl(info, valueMessage, value, 0, 1) {
    mTitle = title;
}

LCheckBox::LCheckBox(LStream* stream) : LControl(stream) {}

void LCheckBox::HotSpotResult(SInt16) { SetValue(mValue == 0 ? 1 : 0); }

void LCheckBox::DrawSelf() {
    Rect frame;
    CalcLocalFrameRect(frame);
    const SInt16 side = 12;
    // Centres the box: in a frame from 0 to 20, (20 - 12) / 2 puts it at 4 to 16.
    const SInt16 top = static_cast<SInt16>(frame.top + (frame.bottom - frame.top - side) / 2);
    Rect box = {top, frame.left, static_cast<SInt16>(top + side), static_cast<SInt16>(frame.left + side)};
    // A disabled check box is drawn dimmed, box, mark and title, as a disabled control's title is.
    const RGBColor black = {0, 0, 0};
    const RGBColor grey = {0x8080, 0x8080, 0x8080};
    RGBForeColor(IsEnabled() ? &black : &grey);
    PenNormal();
    EraseRect(&box);
    FrameRect(&box);
    if (mValue != 0) {
        MoveTo(box.left, box.top);
        // The pen hangs right of and below its point, so the 1 taken off keeps the cross inside
        // the box.
        LineTo(static_cast<SInt16>(box.right - 1), static_cast<SInt16>(box.bottom - 1));
        MoveTo(static_cast<SInt16>(box.right - 1), box.top);
        LineTo(box.left, static_cast<SInt16>(box.bottom - 1));
    }
    Rect text = frame;
    text.left = static_cast<SInt16>(box.right + 4);
    Str255 title;
    GetDescriptor(title);
    FontInfo info;
    GetFontInfo(&info);
    MoveTo(text.left, static_cast<SInt16>(top + info.ascent));
    DrawString(title);
    // Puts black back so that the grey does not colour what is drawn next.
    RGBForeColor(&black);
}
