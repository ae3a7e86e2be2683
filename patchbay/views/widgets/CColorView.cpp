/*
 * Puts a view's own two colours into the port while the view draws or handles a click. Draw and
 * Click raise mNesting before calling the base class, FocusDraw reads it to see whether such a
 * call is running, and Leave lowers it again and resets the colours once the outermost call ends.
 * Each raise therefore needs its Leave.
 */
#include "CColorView.h"

#include "LStream.h"
#include "QDPen.h"
#include "QDPorts.h"
#include "QDShapes.h"
#include "UDrawingState.h"

CColorView::CColorView() {
    GetForeColor(&mForeColor);
    GetBackColor(&mBackColor);
}

CColorView::CColorView(LStream* stream) : LView(stream) {
    *stream >> mForeColor.red >> mForeColor.green >> mForeColor.blue;
    *stream >> mBackColor.red >> mBackColor.green >> mBackColor.blue;
}

void CColorView::ApplyForeAndBackColors() const {
    RGBForeColor(&mForeColor);
    RGBBackColor(&mBackColor);
}

void CColorView::SetForeAndBackColors(const RGBColor* fore, const RGBColor* back) {
    if (fore != nullptr) {
        mForeColor = *fore;
    }
    if (back != nullptr) {
        mBackColor = *back;
    }
}

void CColorView::GetForeAndBackColors(RGBColor* fore, RGBColor* back) const {
    if (fore != nullptr) {
        *fore = mForeColor;
    }
    if (back != nullptr) {
        *back = mBackColor;
    }
}

bool CColorView::FocusDraw(LPane*) {
    const bool focused = LView::FocusDraw(nullptr);
    // Outside Draw and Click the port's background pattern is left as it is.
    if (mNesting != 0) {
        // Erasing inside the view then fills solidly with the back colour.
        Pattern white;
        GetQDGlobalsWhite(&white);
        BackPat(&white);
    }
    return focused;
}

void CColorView::DrawSelf() {
    Rect frame;
    CalcLocalFrameRect(frame);
    StColorState keep;
    ApplyForeAndBackColors();
    EraseRect(&frame);
}

void CColorView::Leave() {
    // A draw that happens during a click takes the count from 1 to 2 and back to 1, so the click
    // keeps its colours until its own Leave.
    if (--mNesting == 0) {
        // Whatever draws after the view is not tinted by it: the colours are those any pane outside the view has.
        if (LView* super = GetSuperView()) {
            super->ApplyForeAndBackColors();
        } else {
            StColorState::Normalize();
        }
    }
}

void CColorView::Draw(RgnHandle updateRegion) {
    ++mNesting;
    LView::Draw(updateRegion);
    Leave();
}

void CColorView::Click(SMouseDownEvent& event) {
    ++mNesting;
    // Has to follow the increment, or the white pattern would not be set for the click.
    FocusDraw();
    LView::Click(event);
    Leave();
}
