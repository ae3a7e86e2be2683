/*
 * Keeps up to two scroll bars and one scrolled view in step. Bar messages arrive in
 * ListenToMessage, which turns units into pixels and scrolls the view; wheel turns take their own
 * path through WheelScroll. AdjustScrollBars then reads the view's position, frame and image back
 * into the bars, so the view, not the bar, decides where scrolling ends. It also runs after a
 * resize, an image change or a new view. Until a view is installed, scrolling requests do nothing.
 */
#include "LScrollerView.h"

#include <algorithm>
#include <vector>

#include "LScrollBar.h"
#include "LStream.h"
#include "QDPen.h"
#include "QDShapes.h"
#include "UDrawingState.h"

namespace {

// The scroll bars' own pane ids.
constexpr PaneIDT kHorizontalBarID = -3;
constexpr PaneIDT kVerticalBarID = -4;

// Rounds up, so a part unit counts as a whole one: 101 pixels in units of 10 make 11. A unit of
// zero or less gives 0 instead of dividing by it.
SInt32 unitsUp(SInt32 pixels, SInt32 unit) { return unit <= 0 ? 0 : (pixels + unit - 1) / unit; }

// A wheel notch is 120 eighths of a degree and moves three lines, as desktop programs do; a line is one scroll
// unit, but at least a row of text, so that views scrolling by the pixel still move visibly.
constexpr SInt32 kWheelNotch = 120;
constexpr SInt32 kLinesPerNotch = 3;
constexpr SInt32 kMinimumLinePixels = 16;

SInt32 WheelPixels(SInt32 delta, SInt32 unit) {
    const SInt32 u = std::max<SInt32>(unit, 1);
    // The line is a whole number of units that reaches at least 16 pixels: unit 12 gives 24, unit
    // 1 gives 16, unit 20 stays 20.
    const SInt32 line = u * unitsUp(kMinimumLinePixels, u);
    // Negated because a positive turn moves the contents down, which lowers the scroll position.
    // One notch with a 24-pixel line is -120 * 3 * 24 / 120 = -72.
    return -delta * kLinesPerNotch * line / kWheelNotch;
}

// Every scroller of the pane tree under view, outermost first.
void CollectScrollers(LPane* pane, std::vector<LScrollerView*>& into) {
    // A scroller goes in before its sub panes are visited, which gives the outermost-first order.
    // A null pane fails both casts and adds nothing.
    if (auto* scroller = dynamic_cast<LScrollerView*>(pane)) into.push_back(scroller);
    if (auto* view = dynamic_cast<LView*>(pane)) {
        for (LPane* sub : view->GetSubPanes()) CollectScrollers(sub, into);
    }
}

}  // namespace

LScrollerView::LScrollerView(const SPaneInfo& paneInfo, const SViewInfo& viewInfo, SInt16 horizBarLeftIndent,
                             SInt16 horizBarRightIndent, SInt16 vertBarTopIndent, SInt16 vertBarBottomIndent,
                             SInt16 barThickness, LView* scrollingView, bool liveScrolling)
    : LView(paneInfo, viewInfo), mBarThickness(barThickness < 2 ? kDefaultBarThickness : barThickness) {
    MakeScrollBars(horizBarLeftIndent, horizBarRightIndent, vertBarTopIndent, vertBarBottomIndent, liveScrolling);
    if (scrollingView != nullptr) {
        InstallView(scrollingView);
    }
}

LScrollerView::LScrollerView(LStream* stream) : LView(stream) {
    SInt16 horizLeft = 0;
    SInt16 horizRight = 0;
    SInt16 vertTop = 0;
    SInt16 vertBottom = 0;
    SInt16 thickness = 0;
    bool live = true;
    *stream >> horizLeft >> horizRight >> vertTop >> vertBottom >> thickness >> mScrollingViewID >> live;
    // Must be set before MakeScrollBars, which sizes and places both bars by it.
    mBarThickness = thickness < 2 ? kDefaultBarThickness : thickness;
    MakeScrollBars(horizLeft, horizRight, vertTop, vertBottom, live);
}

void LScrollerView::MakeScrollBars(SInt16 horizBarLeftIndent, SInt16 horizBarRightIndent, SInt16 vertBarTopIndent,
                                   SInt16 vertBarBottomIndent, bool liveScrolling) {
    const SInt32 width = mFrameSize.width;
    const SInt32 height = mFrameSize.height;
    const SInt32 t = mBarThickness;
    if (horizBarLeftIndent >= 0) {
        SPaneInfo info;
        info.paneID = kHorizontalBarID;
        // The indents shorten the bar: a width of 200 with indents 0 and 15 leaves 185. Indents
        // larger than the frame give 0, not a negative width.
        info.width = static_cast<SInt16>(std::max<SInt32>(0, width - horizBarLeftIndent - horizBarRightIndent));
        info.height = mBarThickness;
        info.left = horizBarLeftIndent;
        info.top = height - t;
        // Bound at the left, right and bottom, so the bar stretches with the scroller's width and
        // stays on its lower edge.
        info.bindings = {true, false, true, true};
        info.superView = this;
        // The range starts as 0..0, so the bar does not react to presses until AdjustScrollBars
        // gives it one. The scroller works from the scroll and thumb messages, so no value message
        // is needed.
        mHorizontalBar = new LScrollBar(info, msg_Nothing, 0, 0, 0, liveScrolling);
        mHorizontalBar->AddListener(this);
    }
    if (vertBarTopIndent >= 0) {
        SPaneInfo info;
        info.paneID = kVerticalBarID;
        info.width = mBarThickness;
        info.height = static_cast<SInt16>(std::max<SInt32>(0, height - vertBarTopIndent - vertBarBottomIndent));
        info.left = width - t;
        info.top = vertBarTopIndent;
        // Bound at the top, right and bottom, so this bar follows the right edge and stretches
        // with the height.
        info.bindings = {false, true, true, true};
        info.superView = this;
        mVerticalBar = new LScrollBar(info, msg_Nothing, 0, 0, 0, liveScrolling);
        mVerticalBar->AddListener(this);
    }
    // Attachments that follow in a layout belong to the scroller, not to a bar.
    LAttachable::SetDefaultAttachable(this);
}

void LScrollerView::FinishCreateSelf() {
    // A view installed before this point wins over the id from the layout.
    if (mScrollingView == nullptr && mScrollingViewID != PaneIDT_Undefined) {
        // An id that finds no view leaves the scroller without one, and an id that names the
        // scroller itself is refused, since it cannot scroll itself.
        if (auto* view = dynamic_cast<LView*>(FindPaneByID(mScrollingViewID)); view != nullptr && view != this) {
            InstallView(view);
        }
    }
}

void LScrollerView::InstallView(LView* scrollingView) {
    // Null is accepted and detaches the view; the bars then keep their last ranges, because
    // AdjustScrollBars returns early.
    mScrollingView = scrollingView;
    if (scrollingView != nullptr) {
        mScrollingViewID = scrollingView->GetPaneID();
    }
    AdjustScrollBars();
}

// Each bar counts scroll units: its maximum is the part of the image that does not fit (or the scroll position,
// when the view is scrolled further than that), its value the position.
void LScrollerView::AdjustScrollBars() {
    if (mScrollingView == nullptr) {
        return;
    }
    SPoint32 unit;
    mScrollingView->GetScrollUnit(unit);
    SDimension16 frame;
    mScrollingView->GetFrameSize(frame);
    SDimension32 image;
    mScrollingView->GetImageSize(image);
    SPoint32 position;
    mScrollingView->GetScrollPosition(position);
    const auto adjust = [](LScrollBar* bar, SInt32 imageSize, SInt32 frameSize, SInt32 at, SInt32 u) {
        if (bar == nullptr) {
            return;
        }
        // Taking the larger of the two keeps the value within the maximum: image 300, frame 200
        // and position 130 give 130, not 100.
        const SInt32 range = std::max(imageSize - frameSize, at);
        bar->SetMinValue(0);
        // Range and position are both rounded up, so the thumb reaches the end when the image
        // does: with unit 10, an overhang of 105 gives maximum 11, and position 105 gives value
        // 11.
        bar->SetMaxValue(range < 1 ? 0 : unitsUp(range, u));
        bar->SetValue(unitsUp(at, u));
    };
    adjust(mVerticalBar, image.height, frame.height, position.v, unit.v);
    adjust(mHorizontalBar, image.width, frame.width, position.h, unit.h);
}

bool LScrollerView::WheelScroll(SInt32 deltaH, SInt32 deltaV) {
    if (mScrollingView == nullptr) {
        return false;
    }
    SPoint32 unit;
    mScrollingView->GetScrollUnit(unit);
    // A bar left out of the scroller means the view does not scroll that way.
    const SInt32 dh = mHorizontalBar != nullptr ? WheelPixels(deltaH, unit.h) : 0;
    const SInt32 dv = mVerticalBar != nullptr ? WheelPixels(deltaV, unit.v) : 0;
    // ScrollPinnedImageBy reports whether the image moved; at the end of the image this returns
    // false, and the caller can tell that the wheel had no effect.
    if ((dh == 0 && dv == 0) || !mScrollingView->ScrollPinnedImageBy(dh, dv, true)) {
        return false;
    }
    AdjustScrollBars();
    return true;
}

// Gathers the scrollers of the whole pane tree first, because a scroller may scroll a view that is
// not inside it, then walks outward from the pane and takes the first match.
LScrollerView* LScrollerView::FindWheelScroller(LPane* pane) {
    std::vector<LScrollerView*> scrollers;
    LPane* top = pane;
    while (top != nullptr && top->GetSuperView() != nullptr) top = top->GetSuperView();
    CollectScrollers(top, scrollers);
    for (LPane* at = pane; at != nullptr; at = at->GetSuperView()) {
        // A scroller with no view installed cannot move anything, so the walk passes over it.
        if (auto* scroller = dynamic_cast<LScrollerView*>(at); scroller != nullptr && scroller->mScrollingView != nullptr) {
            return scroller;
        }
        for (LScrollerView* scroller : scrollers) {
            // Reached when the view is scrolled by a scroller elsewhere in the tree, which the
            // super view chain alone would not find.
            if (scroller->mScrollingView == at) return scroller;
        }
    }
    return nullptr;
}

void LScrollerView::ScrollBy(LScrollBar* bar, SInt32 units) {
    if (mScrollingView == nullptr || units == 0) {
        return;
    }
    SPoint32 unit;
    mScrollingView->GetScrollUnit(unit);
    if (bar == mVerticalBar) {
        // The image moves first and the bar's value follows from AdjustScrollBars, so a step cut
        // short at the end of the image shows correctly.
        mScrollingView->ScrollPinnedImageBy(0, units * unit.v, true);
    } else {
        mScrollingView->ScrollPinnedImageBy(units * unit.h, 0, true);
    }
    AdjustScrollBars();
}

// Starts from the present position so that the other direction is kept. The bars are left alone
// here, because during a drag the bar has already set its own value.
void LScrollerView::ScrollToValue(LScrollBar* bar, SInt32 value) {
    if (mScrollingView == nullptr) {
        return;
    }
    SPoint32 unit;
    mScrollingView->GetScrollUnit(unit);
    SPoint32 position;
    mScrollingView->GetScrollPosition(position);
    if (bar == mVerticalBar) {
        position.v = value * unit.v;
    } else {
        position.h = value * unit.h;
    }
    mScrollingView->ScrollPinnedImageTo(position.h, position.v, true);
}

void LScrollerView::ListenToMessage(MessageT message, void* param) {
    if (param == nullptr) {
        return;
    }
    // The message decides what param points to: the bar itself here, an SScrollBarAction for
    // msg_ScrollAction. Each cast must stay behind its own check.
    if (message == msg_ThumbDragged) {
        auto* bar = static_cast<LScrollBar*>(param);
        if (bar == mVerticalBar || bar == mHorizontalBar) {
            ScrollToValue(bar, bar->GetValue());
            // The position may have been pinned short of value times unit: value 11 with unit 10
            // asks for 110 where the image ends at 105. Reading it back settles both bars.
            AdjustScrollBars();
        }
        return;
    }
    if (message != msg_ScrollAction || mScrollingView == nullptr) {
        return;
    }
    const auto* action = static_cast<const SScrollBarAction*>(param);
    LScrollBar* bar = action->scrollBar;
    if (bar != mVerticalBar && bar != mHorizontalBar) {
        return;
    }
    SPoint32 unit;
    mScrollingView->GetScrollUnit(unit);
    SDimension16 frame;
    mScrollingView->GetFrameSize(frame);
    // At least 1, because the page size below divides by it.
    const SInt32 u = std::max<SInt32>(1, bar == mVerticalBar ? unit.v : unit.h);
    // A page is the frame less one unit, so that one unit of what was shown stays in sight.
    const SInt32 page = std::max<SInt32>(1, (bar == mVerticalBar ? frame.height : frame.width) / u - 1);
    // A 200-pixel frame with unit 12 holds 16 whole units, so a page is 15. Frames smaller than
    // two units still move by one.
    switch (action->hotSpot) {
        case kControlIndicatorPart:
            ScrollToValue(bar, action->value);
            break;
        case kControlUpButtonPart:
            ScrollBy(bar, -1);
            break;
        case kControlDownButtonPart:
            ScrollBy(bar, 1);
            break;
        case kControlPageUpPart:
            ScrollBy(bar, -page);
            break;
        case kControlPageDownPart:
            ScrollBy(bar, page);
            break;
        default:
            break;
    }
}

void LScrollerView::SubImageChanged(LView* subView) {
    // Changes in other sub views have no bearing on the bars.
    if (subView == mScrollingView) {
        AdjustScrollBars();
    }
}

void LScrollerView::ResizeFrameBy(SInt16 dw, SInt16 dh, bool refresh) {
    // The base class goes first, so that a scrolling view bound to this one has its new frame
    // before the bars are worked out from it.
    LView::ResizeFrameBy(dw, dh, refresh);
    AdjustScrollBars();
}

void LScrollerView::DrawSelf() {
    Rect frame;
    CalcLocalFrameRect(frame);
    // Saves the colours and pen and restores them when it goes out of scope, so it needs a name to
    // last until the frame is drawn.
    StColorPenState keep;
    StColorPenState::Normalize();
    FrameRect(&frame);
}
