/*
 * Works out which pane is under the mouse, compares it with the last one, which LPane keeps, and
 * reports the difference. The same pane gets a within message; a change sends left to the old pane
 * before entered to the new one. Attachments are asked first, and a false answer keeps the pane's
 * own method from being called.
 */
#include "LHintMouseTracker.h"

#include "LWindow.h"
#include "QDRects.h"
#include "QDWindows.h"

namespace {

constexpr EventKind kHighLevelEventKind = 23;

bool FrameInside(const Rect& inner, const Rect& outer) {
    // PtInRect leaves out the bottom and right edges, so the last pixel inside is tested. Two
    // equal rectangles from 0 to 10 are checked at 0 and 9 and count as inside.
    const Point topLeft = {inner.top, inner.left};
    const Point bottomRight = {static_cast<SInt16>(inner.bottom - 1), static_cast<SInt16>(inner.right - 1)};
    return PtInRect(topLeft, &outer) && PtInRect(bottomRight, &outer);
}

}  // namespace

LHintMouseTracker::LHintMouseTracker() { LWindow::sPanesTrackedElsewhere = true; }

LHintMouseTracker::~LHintMouseTracker() { LWindow::sPanesTrackedElsewhere = false; }

LPane* LHintMouseTracker::FindOverlappingPane(LWindow* window, Point portPoint) const {
    window->FocusDraw();
    LPane* candidate = window;
    const auto& subs = window->GetSubPanes();
    // Goes from the last subpane to the first. A pane replaces the candidate only if it fits
    // inside it, so a large pane met later cannot displace a small one already found.
    for (auto it = subs.rbegin(); it != subs.rend(); ++it) {
        LPane* sub = *it;
        Rect subFrame;
        Rect candidateFrame;
        if (!sub->PointIsInFrame(portPoint.h, portPoint.v) || !sub->IsVisible() || !sub->CalcPortFrameRect(subFrame) ||
            !candidate->CalcPortFrameRect(candidateFrame) || !FrameInside(subFrame, candidateFrame)) {
            continue;
        }
        LPane* deepest = nullptr;
        if (auto* view = dynamic_cast<LView*>(sub)) {
            deepest = view->FindDeepSubPaneContaining(portPoint.h, portPoint.v);
        }
        candidate = deepest != nullptr ? deepest : sub;
    }
    return candidate;
}

void LHintMouseTracker::SpendTime(const EventRecord& event) {
    if (event.what == kHighLevelEventKind) {
        return;
    }
    LPane* pane = nullptr;
    Point port = event.where;
    WindowRef macWindow = nullptr;
    const WindowPartCode part = FindWindow(event.where, &macWindow);
    // Over any other part, or a window without a window object, pane stays null and the last pane
    // is told that the mouse left.
    if (part == inContent || part == inGrow) {
        if (LWindow* window = LWindow::FetchWindowObject(macWindow)) {
            window->GlobalToPortPoint(port);
            if (mOverlapSearch) {
                pane = FindOverlappingPane(window, port);
            } else {
                pane = window->FindDeepSubPaneContaining(port.h, port.v);
                if (pane == nullptr) {
                    pane = window;
                }
            }
        }
    }

    LPane* last = LPane::GetLastPaneMoused();
    if (pane == last) {
        if (pane != nullptr && pane->ExecuteAttachments(msg_MouseWithin, &port)) {
            pane->MouseWithin(port, event);
        }
        return;
    }
    if (last != nullptr && last->ExecuteAttachments(msg_MouseLeft, &port)) {
        last->MouseLeave();
    }
    if (pane != nullptr && pane->ExecuteAttachments(msg_MouseEntered, &port)) {
        pane->MouseEnter(port, event);
    }
    // Null is stored too, so leaving for no pane is reported once and not on each event.
    LPane::SetLastPaneMoused(pane);
}
