/*
 * Draws a focus ring as a pane beside its host in the same super view. It starts hidden, and
 * AttachPane sets the frame that DrawSelf later paints.
 */
#include "LFocusBox.h"

#include "LView.h"
#include "QDPen.h"
#include "QDShapes.h"
#include "UDrawingState.h"

LFocusBox::LFocusBox() { mVisible = false; }

void LFocusBox::AttachPane(LPane* host, bool alignFrame) {
    mHost = host;
    if (host == nullptr || host->GetSuperView() == nullptr) {
        return;
    }
    PutInside(host->GetSuperView(), false);
    if (alignFrame) {
        SPoint32 where;
        SDimension16 size;
        host->GetFrameLocation(where);
        host->GetFrameSize(size);
        // A host at (10, 20) sized 100 by 16 gives a box at (7, 17) sized 106 by 22.
        mFrameLocation = {where.h - 3, where.v - 3};
        mFrameSize = {static_cast<SInt16>(size.width + 6), static_cast<SInt16>(size.height + 6)};
        CalcRevealedRect();
    }
}

void LFocusBox::DrawSelf() {
    Rect frame;
    CalcLocalFrameRect(frame);
    StColorPenState keep;
    const RGBColor ring = {0x3333, 0x6666, 0xCCCC};
    PenNormal();
    // Two of the three outset pixels are painted, leaving a one-pixel gap around the host.
    PenSize(2, 2);
    RGBForeColor(&ring);
    FrameRect(&frame);
}
