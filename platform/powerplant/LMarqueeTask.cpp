/*
 * Tracks a drag and reports the selection rectangle to a receiver. DoMarquee converts the press
 * and mouse points to image coordinates, and DrawMarquee converts the rectangle back for drawing.
 * Drawing is in XOR, so the same call both shows and erases a rectangle, and calls must come in
 * matched pairs.
 */
#include "LMarqueeTask.h"

#include <algorithm>

#include "LView.h"
#include "LWindow.h"
#include "QDPen.h"
#include "QDPorts.h"
#include "QDRects.h"
#include "QDShapes.h"
#include "UDrawingState.h"
#include "UMouseTracking.h"
#include "detail/Geometry.h"

LMarqueeTask::LMarqueeTask(LMarqueeReceiver& receiver, const SMouseDownEvent& event)
    : mReceiver(receiver), mEvent(event) {}

void LMarqueeTask::DrawMarquee(const Rect& imageRect) const {
    LView* view = mReceiver.GetTargetView();
    if (view == nullptr || imageRect.right <= imageRect.left || imageRect.bottom <= imageRect.top) {
        return;
    }
    mReceiver.FocusMarqueeArea();
    // FocusDraw put the view's super image at the origin: the view's image lies at its image location there.
    SPoint32 image;
    view->GetImageLocation(image);
    // The port's origin in local coordinates gives the shift between the two. With image.h 10 and
    // origin.h -4, an image left edge of 20 is drawn at 26.
    Point origin = {0, 0};
    view->PortToLocalPoint(origin);
    Rect local = imageRect;
    OffsetRect(&local, detail::Clamp16(image.h + origin.h), detail::Clamp16(image.v + origin.v));
    StColorPenState keep;
    StColorPenState::Normalize();
    Pattern gray;
    GetQDGlobalsGray(&gray);
    PenPat(&gray);
    PenMode(patXor);
    FrameRect(&local);
    // The tracking loop does not return between moves, so the buffer is flushed here to make each
    // step visible.
    if (LWindow* window = view->GetContainingWindow()) {
        QDFlushPortBuffer(window->GetMacPort(), nullptr);
    }
}

void LMarqueeTask::DoMarquee() {
    LView* view = mReceiver.GetTargetView();
    LWindow* window = view != nullptr ? view->GetContainingWindow() : nullptr;
    if (window == nullptr) {
        return;
    }
    SPoint32 image;
    view->GetImageLocation(image);
    // The press point and the mouse in the view's image coordinates.
    const SInt32 startH = mEvent.whereLocal.h - image.h;
    const SInt32 startV = mEvent.whereLocal.v - image.v;
    // Empty, so the first erase below draws nothing.
    mMarquee = {0, 0, 0, 0};
    while (StillDown()) {
        Point mouse;
        GetGlobalMouse(&mouse);
        window->GlobalToPortPoint(mouse);
        const SInt32 h = mouse.h - image.h;
        const SInt32 v = mouse.v - image.v;
        // The extra 1 keeps the rectangle from being empty when the mouse has not moved. A press
        // at h 5, v 5 with the mouse at h 2, v 8 gives left 2, top 5, right 6, bottom 9.
        const Rect now = {detail::Clamp16(std::min(startV, v)), detail::Clamp16(std::min(startH, h)),
                          detail::Clamp16(std::max(startV, v) + 1), detail::Clamp16(std::max(startH, h) + 1)};
        if (EqualRect(&now, &mMarquee)) {
            continue;
        }
        // The old outline goes before the receiver redraws its selection; otherwise the second XOR
        // would meet changed pixels and leave marks.
        DrawMarquee(mMarquee);
        mReceiver.UpdateSelection(mMarquee, now);
        mMarquee = now;
        DrawMarquee(mMarquee);
    }
    // Erases the last outline; mMarquee keeps its value for GetMarqueeRect.
    DrawMarquee(mMarquee);
}
