/*
 * Two push buttons built on LControl, which tracks the press and keeps mPushed; the drawing here
 * just picks its look from that flag. They part ways on release: the icon button keeps the
 * inherited broadcast, while the bevel button sends its value message as a command to the current
 * target.
 */
#include "LCicnButton.h"

#include "LCommander.h"
#include "LStream.h"
#include "QDColorIcons.h"
#include "QDPen.h"
#include "QDShapes.h"

LCicnButton::LCicnButton(const SPaneInfo& info, MessageT valueMessage, ResIDT normalID, ResIDT pushedID)
    : LControl(info, valueMessage, 0, 0, 1), mNormalID(normalID), mPushedID(pushedID) {}

LCicnButton::LCicnButton(LStream* stream) : LControl(stream) { *stream >> mNormalID >> mPushedID; }

void LCicnButton::SetCicns(ResIDT normalID, ResIDT pushedID) {
    mNormalID = normalID;
    mPushedID = pushedID;
    Refresh();
}

void LCicnButton::DrawSelf() {
    Rect frame;
    CalcLocalFrameRect(frame);
    // The icon is fetched and disposed of within one draw, so new IDs need no more than a refresh.
    // An icon that cannot be loaded draws nothing.
    if (CIconHandle icon = GetCIcon(mPushed ? mPushedID : mNormalID)) {
        PlotCIconHandle(&frame, 5, 0, icon);
        DisposeCIcon(icon);
    }
}

LCmdBevelButton::LCmdBevelButton(const SPaneInfo& info, CommandT command, const std::string& title)
    : LControl(info, command, 0, 0, 1) {
    mTitle = title;
}

LCmdBevelButton::LCmdBevelButton(LStream* stream) : LControl(stream) {
    bool unused = false;
    // The trailing flag is optional in the stream; when present it is read and dropped.
    if (!stream->AtEnd()) {
        *stream >> unused;
    }
}

void LCmdBevelButton::HotSpotResult(SInt16) {
    // The target is looked up at release, so the command starts at whichever commander is the
    // target then and climbs from there.
    if (LCommander* target = LCommander::GetTarget(); target != nullptr && mValueMessage != cmd_Nothing) {
        target->ProcessCommand(mValueMessage, nullptr);
    }
}

void LCmdBevelButton::DrawSelf() {
    Rect frame;
    CalcLocalFrameRect(frame);
    const RGBColor face = mPushed ? RGBColor{0xAAAA, 0xAAAA, 0xAAAA} : RGBColor{0xDDDD, 0xDDDD, 0xDDDD};
    const RGBColor black = {0, 0, 0};
    PenNormal();
    RGBForeColor(&face);
    PaintRect(&frame);
    RGBForeColor(&black);
    FrameRect(&frame);
    DrawTitle(frame);
}
