/*
 * Keeps two scroll bars, a main view and its two companions in step. Bars broadcast to
 * ListenToMessage, which sends arrow and page clicks to ScrollUnits and thumb moves to
 * ThumbScroll; both move the main view and the companion of that direction. The other way round,
 * AdjustScrollBars reads the main view's sizes and position and sets the bars in whole scroll
 * units. The two paths share mThumbTracking: ThumbScroll moves views only while it is set, and
 * AdjustScrollBars does nothing until it is cleared. Until InstallView has supplied a main view,
 * scrolling and adjusting have no effect.
 */
#include "LScrollerView3IDs.h"

#include <algorithm>

#include "LControl.h"
#include "LScrollBar.h"
#include "LStream.h"
#include "QDRects.h"
#include "QDPen.h"
#include "QDRegions.h"
#include "QDShapes.h"
#include "UDrawingState.h"
#include "UPPobFormat.h"

namespace {

// The bars' own pane IDs.
constexpr PaneIDT kHorizontalBarID = -3;
constexpr PaneIDT kVerticalBarID = -4;
// A view's layout data: image size, scroll position and unit (32 bits each), reconcile overhang (16 bits).
constexpr SInt32 kViewDataSize = 6 * 4 + 2;
// The border of an inactive scroller.
constexpr RGBColor kInactiveFrameColour = {50000, 30000, 0};

// Rounds towards the higher number, so a partly shown last unit can still be reached: 33 pixels at
// a unit of 16 give 3, and -33 give -2. A unit of zero or less gives 0 instead of a division by
// zero.
SInt32 UnitsUp(SInt32 pixels, SInt32 unit) {
    if (unit <= 0) {
        return 0;
    }
    return pixels >= 0 ? (pixels + unit - 1) / unit : -((-pixels) / unit);
}

// The value is cut to 16 bits before the test, so 65546 gives 10, while 0, 1 and negative results
// give the default of 16.
SInt16 Thickness(SInt32 value) {
    const auto thickness = static_cast<SInt16>(value);
    return thickness < 2 ? LScrollerView3IDs::kDefaultBarThickness : thickness;
}

}  // namespace

LScrollerView3IDs::LScrollerView3IDs() = default;

LScrollerView3IDs::LScrollerView3IDs(const LScrollerView3IDs& other)
    : LView(), LListener(), mBarThickness(other.mBarThickness) {}

LScrollerView3IDs::LScrollerView3IDs(LStream* stream) : LView(stream) {
    // A layout gives the bars' thickness in the view's image width, which a scroller does not use otherwise. The
    // view widens a narrow image to its frame, so the width is read again as the layout wrote it.
    const SInt32 afterViewData = stream->GetMarker();
    SInt32 imageWidth = 0;
    // The view data is 26 bytes long and begins with the image width, so a marker of 126 goes back
    // to 100.
    stream->SetMarker(afterViewData - kViewDataSize, streamFrom_Start);
    *stream >> imageWidth;
    // The scroller's own fields follow the view data; without this step they would be read from
    // the middle of it.
    stream->SetMarker(afterViewData, streamFrom_Start);
    mBarThickness = Thickness(imageWidth);
    mImageSize.width = 1;
    SInt16 horizLeft = 0;
    SInt16 horizRight = 0;
    SInt16 vertTop = 0;
    SInt16 vertBottom = 0;
    UInt8 live = 0;
    *stream >> horizLeft >> horizRight >> vertTop >> vertBottom >> mMainViewID >> live >> mVerticalCompanionID >>
        mHorizontalCompanionID;
    MakeScrollBars(horizLeft, horizRight, vertTop, vertBottom, live != 0);
}

LScrollerView3IDs::LScrollerView3IDs(const SPaneInfo& paneInfo, const SViewInfo& viewInfo, SInt16 horizBarLeftIndent,
                                     SInt16 horizBarRightIndent, SInt16 vertBarTopIndent, SInt16 vertBarBottomIndent,
                                     SInt16 barThickness, LView* mainView, LView* verticalCompanion,
                                     LView* horizontalCompanion, bool liveScrolling)
    : LView(paneInfo, viewInfo), mBarThickness(Thickness(barThickness)) {
    MakeScrollBars(horizBarLeftIndent, horizBarRightIndent, vertBarTopIndent, vertBarBottomIndent, liveScrolling);
    // The views are installed only if all three are given. The call runs this class's InstallView
    // even for a derived object, since the derived part is not built yet.
    if (mainView != nullptr && verticalCompanion != nullptr && horizontalCompanion != nullptr) {
        mMainViewID = mainView->GetPaneID();
        mVerticalCompanionID = verticalCompanion->GetPaneID();
        mHorizontalCompanionID = horizontalCompanion->GetPaneID();
        InstallView(mainView, verticalCompanion, horizontalCompanion);
    }
}

// A negative left or top indent means no bar in that direction, and its pointer stays null. In a
// frame of 200 by 150 with thickness 16 and indents 0 and 15, the horizontal bar is 185 wide at
// left 0, top 134, and the vertical one 135 high at left 184, top 0.
void LScrollerView3IDs::MakeScrollBars(SInt16 horizBarLeftIndent, SInt16 horizBarRightIndent,
                                       SInt16 vertBarTopIndent, SInt16 vertBarBottomIndent, bool liveScrolling) {
    const SInt32 width = mFrameSize.width;
    const SInt32 height = mFrameSize.height;
    const SInt32 t = mBarThickness;
    const auto make = [&](PaneIDT id, SInt32 w, SInt32 h, SInt32 left, SInt32 top, SBooleanRect bindings) {
        SPaneInfo info;
        info.paneID = id;
        // Indents larger than the frame would give a negative size, so it stops at 0.
        info.width = static_cast<SInt16>(std::max<SInt32>(0, w));
        info.height = static_cast<SInt16>(std::max<SInt32>(0, h));
        info.left = left;
        info.top = top;
        info.bindings = bindings;
        info.userCon = 0;
        info.superView = this;
        auto* bar = new LScrollBar(info, 0, 0, 0, 0, liveScrolling);
        bar->SetUserCon(0);
        // Without this the bar's clicks and drags would not reach ListenToMessage.
        bar->AddListener(this);
        return bar;
    };
    if (horizBarLeftIndent >= 0) {
        mHorizontalBar = make(kHorizontalBarID, width - horizBarLeftIndent - horizBarRightIndent, t,
                              horizBarLeftIndent, height - t, {true, false, true, true});
    }
    // The bindings tie this bar to the top, right and bottom, so it grows with the height and
    // stays at the right edge; the horizontal bar is tied to the left, right and bottom.
    if (vertBarTopIndent >= 0) {
        mVerticalBar = make(kVerticalBarID, t, height - vertBarTopIndent - vertBarBottomIndent, width - t,
                            vertBarTopIndent, {false, true, true, true});
    }
    // Attachments that follow in a layout belong to the scroller, not to a bar.
    LAttachable::SetDefaultAttachable(this);
}

// The IDs are resolved here and not in the stream constructor because the subpanes a layout places
// in the scroller are created after it.
void LScrollerView3IDs::FinishCreateSelf() {
    auto* main = dynamic_cast<LView*>(FindPaneByID(mMainViewID));
    auto* vertical = dynamic_cast<LView*>(FindPaneByID(mVerticalCompanionID));
    auto* horizontal = dynamic_cast<LView*>(FindPaneByID(mHorizontalCompanionID));
    // An ID of -1 means not set, even if some pane carries that number. One view missing is enough
    // to install none.
    if (mMainViewID == -1 || mVerticalCompanionID == -1 || mHorizontalCompanionID == -1 || main == nullptr ||
        vertical == nullptr || horizontal == nullptr) {
        return;
    }
    // The bars are hidden while their limits and values change, so the steps between are not
    // drawn.
    StPaneVisibleState keepVertical(mVerticalBar, triState_Off);
    StPaneVisibleState keepHorizontal(mHorizontalBar, triState_Off);
    InstallView(main, vertical, horizontal);
}

void LScrollerView3IDs::InstallView(LView* mainView, LView* verticalCompanion, LView* horizontalCompanion) {
    mMainView = mainView;
    mVerticalCompanion = verticalCompanion;
    mHorizontalCompanion = horizontalCompanion;
    AdjustScrollBars();
}

void LScrollerView3IDs::AdjustScrollBars() {
    // During a drag a new range would shift the thumb under the mouse, so calls made by the
    // scrolling views are ignored.
    if (mMainView == nullptr || mThumbTracking) {
        return;
    }
    SPoint32 unit;
    mMainView->GetScrollUnit(unit);
    SDimension16 frame;
    mMainView->GetFrameSize(frame);
    SDimension32 image;
    mMainView->GetImageSize(image);
    SPoint32 position;
    mMainView->GetScrollPosition(position);
    const auto adjust = [](LScrollBar* bar, SInt32 imageSize, SInt32 frameSize, SInt32 at, SInt32 u) {
        if (bar == nullptr) {
            return;
        }
        // The range reaches at least to the present position, so the value fits below the maximum.
        // An image of 300 in a frame of 200 has a range of 100, or 7 units of 16; at position 120
        // the range is 120, and maximum and value are both 8.
        const SInt32 range = std::max(imageSize - frameSize, at);
        bar->SetMinValue(0);
        // The limits are set before the value because a control holds its value within them.
        bar->SetMaxValue(range < 1 ? 0 : UnitsUp(range, u));
        bar->SetValue(UnitsUp(at, u));
    };
    adjust(mVerticalBar, image.height, frame.height, position.v, unit.v);
    adjust(mHorizontalBar, image.width, frame.width, position.h, unit.h);
}

void LScrollerView3IDs::VertScroll(SInt16 part) { ScrollUnits(mVerticalBar, part, true); }

void LScrollerView3IDs::HorizScroll(SInt16 part) { ScrollUnits(mHorizontalBar, part, false); }

void LScrollerView3IDs::ScrollUnits(LScrollBar* bar, SInt16 part, bool vertical) {
    if (mMainView == nullptr || bar == nullptr) {
        return;
    }
    SPoint32 unit;
    mMainView->GetScrollUnit(unit);
    SDimension16 frame;
    mMainView->GetFrameSize(frame);
    const SInt32 u = vertical ? unit.v : unit.h;
    if (u <= 0) {
        return;
    }
    // Whole units that fit in the frame. A page moves one less, so that a unit stays in sight: 200
    // pixels at 16 make 12 units and a page of 11. With room for one unit or none, a page still
    // moves by 1.
    const SInt32 framed = (vertical ? frame.height : frame.width) / u;
    SInt32 units = 0;
    switch (part) {
        case kControlUpButtonPart:
            units = -1;
            break;
        case kControlDownButtonPart:
            units = 1;
            break;
        case kControlPageUpPart:
            units = 1 - framed < 0 ? 1 - framed : -1;
            break;
        case kControlPageDownPart:
            units = framed - 1 > 0 ? framed - 1 : 1;
            break;
        default:
            return;
    }
    // The bar is moved here by the same number of units as the views, since nothing below sets it
    // again.
    bar->IncrementValue(units);
    LView* companion = vertical ? mVerticalCompanion : mHorizontalCompanion;
    const SInt32 dh = vertical ? 0 : units * u;
    const SInt32 dv = vertical ? units * u : 0;
    // Pinned scrolling stops at the edge of the image. Each view is held to its own image, so a
    // companion stays aligned only if its image has the main view's extent in this direction.
    mMainView->ScrollPinnedImageBy(dh, dv, true);
    if (companion != nullptr) {
        companion->ScrollPinnedImageBy(dh, dv, true);
    }
}

// The caller sets mThumbTracking first; with it clear, the target is worked out but no view moves.
// The flag is cleared before returning, so each thumb message has to set it again.
void LScrollerView3IDs::ThumbScroll(LScrollBar* bar, SInt32 value) {
    if (mMainView == nullptr) {
        mThumbTracking = false;
        return;
    }
    SPoint32 unit;
    mMainView->GetScrollUnit(unit);
    SPoint32 target;
    // Starting from the present position keeps the direction that is not dragged where it is.
    mMainView->GetScrollPosition(target);
    LView* companion = nullptr;
    if (bar != nullptr && bar == mHorizontalBar) {
        // Bar values count units: a value of 7 at a unit of 16 scrolls to pixel 112.
        target.h = value * unit.h;
        companion = mHorizontalCompanion;
    } else if (bar != nullptr && bar == mVerticalBar) {
        target.v = value * unit.v;
        companion = mVerticalCompanion;
    }
    if (mThumbTracking) {
        mMainView->ScrollPinnedImageTo(target.h, target.v, true);
        if (companion != nullptr) {
            companion->ScrollPinnedImageTo(target.h, target.v, true);
        }
        // Cleared only after both views have moved, so that an AdjustScrollBars call made during
        // the move still returns early.
        mThumbTracking = false;
    }
}

void LScrollerView3IDs::ListenToMessage(MessageT message, void* param) {
    if (param == nullptr) {
        return;
    }
    if (message == msg_ScrollAction) {
        // The parameter's type depends on the message: an action record here, the bar itself for
        // msg_ThumbDragged.
        const auto* action = static_cast<const SScrollBarAction*>(param);
        if (action->hotSpot == kControlIndicatorPart) {
            // The views follow the thumb; the bars keep their ranges until it is released.
            mThumbTracking = true;
            ThumbScroll(action->scrollBar, action->value);
        } else if (action->scrollBar == mHorizontalBar) {
            HorizScroll(action->hotSpot);
        } else if (action->scrollBar == mVerticalBar) {
            VertScroll(action->hotSpot);
        }
    } else if (message == msg_ThumbDragged) {
        auto* bar = static_cast<LScrollBar*>(param);
        // An earlier thumb move has cleared the flag, so it is set again for the final position.
        // ThumbScroll clears it once more, which is what lets AdjustScrollBars work on the next
        // line.
        mThumbTracking = true;
        ThumbScroll(bar, bar->GetValue());
        AdjustScrollBars();
    }
}

void LScrollerView3IDs::AdjustScrollBarsHidden() {
    StPaneVisibleState keepVertical(mVerticalBar, triState_Off);
    StPaneVisibleState keepHorizontal(mHorizontalBar, triState_Off);
    AdjustScrollBars();
}

// The position is taken before the base class resizes, because a main view bound to the frame may
// change its scroll position as it grows or shrinks. The bars are then set for the new size, the
// scroller's own image follows its frame, and the companions make up the difference last.
void LScrollerView3IDs::ResizeFrameBy(SInt16 dw, SInt16 dh, bool refresh) {
    SPoint32 before = {0, 0};
    if (mMainView != nullptr) {
        mMainView->GetScrollPosition(before);
    }
    LView::ResizeFrameBy(dw, dh, refresh);
    AdjustScrollBarsHidden();
    ResizeImageBy(dw, dh, false);
    Adjust_R_C(before);
}

// Passes on the change and not the position: a main view that went from 112 to 96 moves the
// vertical companion by -16.
void LScrollerView3IDs::Adjust_R_C(SPoint32 oldScrollPosition) {
    if (mMainView == nullptr) {
        return;
    }
    SPoint32 now;
    mMainView->GetScrollPosition(now);
    if (now.v != oldScrollPosition.v && mVerticalCompanion != nullptr) {
        mVerticalCompanion->ScrollPinnedImageBy(0, now.v - oldScrollPosition.v, true);
    }
    if (now.h != oldScrollPosition.h && mHorizontalCompanion != nullptr) {
        mHorizontalCompanion->ScrollPinnedImageBy(now.h - oldScrollPosition.h, 0, true);
    }
}

void LScrollerView3IDs::SubImageChanged(LView* subView) {
    // The bars describe the main view alone, so a change in a companion's image leaves them as
    // they are.
    if (subView == mMainView) {
        AdjustScrollBars();
    }
}

void LScrollerView3IDs::ExpandSubPane(LPane* pane, bool horizontally, bool vertically) {
    if (pane == nullptr) {
        return;
    }
    SDimension16 size;
    pane->GetFrameSize(size);
    SPoint32 at;
    pane->GetFrameLocation(at);
    // Place and size start as they are, so a direction that is not asked for ends with a move of 0
    // and its old size.
    SInt32 left = at.h - mFrameLocation.h;
    SInt32 top = at.v - mFrameLocation.v;
    SInt32 width = size.width;
    SInt32 height = size.height;
    if (horizontally) {
        left = 1;
        // The bar covers the border's pixel on its side, so only its thickness less 1 is taken off
        // as well. A frame 200 wide with a bar of 16 leaves 183, from 1 to 184, where the bar
        // begins.
        width = mFrameSize.width - 2 - (mVerticalBar != nullptr ? mBarThickness - 1 : 0);
    }
    if (vertically) {
        top = 1;
        height = mFrameSize.height - 2 - (mHorizontalBar != nullptr ? mBarThickness - 1 : 0);
    }
    pane->ResizeFrameTo(static_cast<SInt16>(width), static_cast<SInt16>(height), false);
    pane->MoveBy(mFrameLocation.h + left - at.h, mFrameLocation.v + top - at.v, false);
}

void LScrollerView3IDs::DrawSelf() {
    Rect frame;
    CalcLocalFrameRect(frame);
    StColorPenState keep;
    StColorPenState::Normalize();
    // The active state shows only in the border's colour, which is why activating and deactivating
    // redraw no more than the border.
    if (!IsActive()) {
        RGBForeColor(&kInactiveFrameColour);
    }
    FrameRect(&frame);
}

void LScrollerView3IDs::InvalidateBorder() {
    Rect outer;
    if (!CalcPortFrameRect(outer)) {
        return;
    }
    Rect inner = outer;
    InsetRect(&inner, 1, 1);
    // Only the one-pixel ring between the frame and its inside is drawn again.
    RefreshRect({outer.top, outer.left, static_cast<SInt16>(outer.top + 1), outer.right});
    RefreshRect({inner.bottom, outer.left, outer.bottom, outer.right});
    // The side strips run between the top and bottom strips, which already hold the corners. In a
    // frame 150 high they cover rows 1 to 148.
    RefreshRect({inner.top, outer.left, inner.bottom, inner.left});
    RefreshRect({inner.top, inner.right, inner.bottom, outer.right});
}
