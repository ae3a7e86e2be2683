#include "LDrawingAttachments.h"

#include "LStream.h"
#include "QDPen.h"
#include "QDShapes.h"
#include "UDrawingState.h"

namespace {

PenState normalPen() {
    PenState pen{};
    pen.pnSize = {1, 1};
    pen.pnMode = patCopy;
    for (UInt8& row : pen.pnPat.pat) {
        row = 0xFF;
    }
    return pen;
}

}  // namespace

LPaintAttachment::LPaintAttachment(const PenState* pen, const RGBColor* fore, const RGBColor* back, bool executeHost)
    : LAttachment(msg_DrawOrPrint, executeHost), mPen(pen != nullptr ? *pen : normalPen()) {
    if (fore != nullptr) {
        mFore = *fore;
    }
    if (back != nullptr) {
        mBack = *back;
    }
}

LPaintAttachment::LPaintAttachment(LStream* stream) : LAttachment(stream), mPen(normalPen()) {}

void LPaintAttachment::ExecuteSelf(MessageT, void* param) {
    if (param == nullptr) {
        return;
    }
    StColorPenState keep;
    ::SetPenState(&mPen);
    RGBForeColor(&mFore);
    RGBBackColor(&mBack);
    PaintRect(static_cast<const Rect*>(param));
}

void LBorderAttachment::ExecuteSelf(MessageT, void* param) {
    if (param == nullptr) {
        return;
    }
    StColorPenState keep;
    ::SetPenState(&mPen);
    RGBForeColor(&mFore);
    RGBBackColor(&mBack);
    FrameRect(static_cast<const Rect*>(param));
}

LColorEraseAttachment::LColorEraseAttachment(const RGBColor& colour, bool executeHost)
    : LAttachment(msg_DrawOrPrint, executeHost), mColour(colour) {}

LColorEraseAttachment::LColorEraseAttachment(LStream* stream) : LAttachment(stream) {
    *stream >> mColour.red >> mColour.green >> mColour.blue;
    mMessage = msg_DrawOrPrint;
}

void LColorEraseAttachment::ExecuteSelf(MessageT, void* param) {
    if (param == nullptr) {
        return;
    }
    StColorState keep;
    RGBBackColor(&mColour);
    EraseRect(static_cast<const Rect*>(param));
}
