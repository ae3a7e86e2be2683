/*
 * Draws on a host's frame when the draw message comes: a filled or framed rectangle in the
 * attachment's pen and colours, or an erase to one colour. The paint and border attachments share
 * DrawWith and differ only in the QuickDraw call they give it. The port's state is kept around
 * each drawing, so what the host draws next is not affected.
 */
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
    // Every bit of the pattern set gives a solid pen.
    for (UInt8& row : pen.pnPat.pat) {
        row = 0xFF;
    }
    return pen;
}

}  // namespace

// Null arguments keep the defaults: the normal pen, black on white.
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

void LPaintAttachment::DrawWith(void (*shape)(const Rect*), const void* frame) const {
    if (frame == nullptr) {
        return;
    }
    // Has to come before the pen and colours are set, since it keeps the port's state as it is at
    // this point.
    StColorPenState keep;
    ::SetPenState(&mPen);
    RGBForeColor(&mFore);
    RGBBackColor(&mBack);
    shape(static_cast<const Rect*>(frame));
}

void LPaintAttachment::ExecuteSelf(MessageT, void* param) { DrawWith(&PaintRect, param); }

void LBorderAttachment::ExecuteSelf(MessageT, void* param) { DrawWith(&FrameRect, param); }

LColorEraseAttachment::LColorEraseAttachment(const RGBColor& colour, bool executeHost)
    : LAttachment(msg_DrawOrPrint, executeHost), mColour(colour) {}

LColorEraseAttachment::LColorEraseAttachment(LStream* stream) : LAttachment(stream) {
    *stream >> mColour.red >> mColour.green >> mColour.blue;
    // Replaces the message read from the layout, so the erase answers to drawing whatever the
    // layout said.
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
