/*
 * Keeps a view's frame, its scrolled image and its sub panes in step. The frame and image
 * locations share one coordinate space, so the scroll position is not stored but is the difference
 * between them, and moving the image means moving the sub panes by the same amount. The scrolling
 * methods all end in ScrollImageBy, which moves the image and sub panes and then tells the super
 * view. Drawing and state changes reach the view itself before its sub panes, while clicks go to
 * the sub panes first.
 */
#include "LView.h"

#include <algorithm>

#include "LStream.h"
#include "QDRects.h"
#include "QDRegions.h"
#include "QDShapes.h"
#include "UPPobFormat.h"
#include "detail/Geometry.h"

LView::LView() = default;

LView::LView(const SPaneInfo& paneInfo, const SViewInfo& viewInfo) : LPane(paneInfo) { InitView(viewInfo); }

LView::LView(LStream* stream) : LPane(stream) {
    SViewInfo info;
    ReadViewInfo(*stream, info);
    InitView(info);
}

void LView::InitView(const SViewInfo& viewInfo) {
    mImageSize = viewInfo.imageSize;
    // The image starts at least as large as the frame: one 100 wide in a frame 300 wide becomes
    // 300. ResizeImageTo does not apply this minimum later.
    if (mImageSize.width < mFrameSize.width) {
        mImageSize.width = mFrameSize.width;
    }
    if (mImageSize.height < mFrameSize.height) {
        mImageSize.height = mFrameSize.height;
    }
    // With the frame's top at 10 and a scroll position of 40, the image's top lies at -30;
    // GetScrollPosition gets back 10 - (-30) = 40.
    mImageLocation = {mFrameLocation.h - viewInfo.scrollPos.h, mFrameLocation.v - viewInfo.scrollPos.v};
    mScrollUnit = viewInfo.scrollUnit;
    mReconcileOverhang = viewInfo.reconcileOverhang;
}

// The sub panes must go here, while mSubPanes still exists, because each one removes itself from
// it.
LView::~LView() { DeleteAllSubPanes(); }

void LView::DeleteAllSubPanes() {
    // Each pane takes itself out of the list as it goes.
    while (!mSubPanes.empty()) {
        delete mSubPanes.back();
    }
}

void LView::AddSubPane(LPane* sub) {
    // Adding a pane twice has no effect, so it is not drawn or moved twice.
    if (std::find(mSubPanes.begin(), mSubPanes.end(), sub) == mSubPanes.end()) {
        mSubPanes.push_back(sub);
    }
}

void LView::RemoveSubPane(LPane* sub) { std::erase(mSubPanes, sub); }

LPane* LView::FindPaneByID(PaneIDT id) {
    if (id == mPaneID) {
        return this;
    }
    // Direct sub panes are all checked before any nested view is searched, so a direct match wins
    // over a deeper one that comes earlier in the list.
    for (LPane* sub : mSubPanes) {
        if (sub->GetPaneID() == id) {
            return sub;
        }
    }
    for (LPane* sub : mSubPanes) {
        if (auto* view = dynamic_cast<LView*>(sub)) {
            if (LPane* found = view->FindPaneByID(id)) {
                return found;
            }
        }
    }
    return nullptr;
}

LPane* LView::FindSubPaneHitBy(SInt32 h, SInt32 v) const {
    for (auto it = mSubPanes.rbegin(); it != mSubPanes.rend(); ++it) {
        if ((*it)->IsHitBy(h, v)) {
            return *it;
        }
    }
    return nullptr;
}

LPane* LView::FindDeepSubPaneContaining(SInt32 h, SInt32 v) const {
    LPane* hit = FindSubPaneHitBy(h, v);
    // With no hit the cast gives null too, and the null falls through to the return.
    if (auto* view = dynamic_cast<LView*>(hit)) {
        if (LPane* deeper = view->FindDeepSubPaneContaining(h, v)) {
            return deeper;
        }
    }
    return hit;
}

void LView::GetScrollPosition(SPoint32& position) const {
    position = {mFrameLocation.h - mImageLocation.h, mFrameLocation.v - mImageLocation.v};
}

void LView::ResizeImageTo(SInt32 width, SInt32 height, bool refresh) {
    // The scroll position stays as it is, so a smaller image can leave empty space in the frame
    // until ReconcileFrameAndImage runs.
    mImageSize = {width, height};
    if (refresh) {
        Refresh();
    }
    if (mSuperView != nullptr) {
        mSuperView->SubImageChanged(this);
    }
}

void LView::ResizeImageBy(SInt32 dw, SInt32 dh, bool refresh) {
    ResizeImageTo(mImageSize.width + dw, mImageSize.height + dh, refresh);
}

void LView::OffsetSubPanes(SInt32 dh, SInt32 dv) {
    for (LPane* sub : mSubPanes) {
        sub->MoveBy(dh, dv, false);
        sub->AdaptToNewSurroundings();
    }
}

void LView::ScrollImageBy(SInt32 dh, SInt32 dv, bool refresh) {
    if (dh == 0 && dv == 0) {
        return;
    }
    // Scrolling by a positive amount moves the image the other way: from position 0, a dh of 10
    // puts the image 10 to the left of the frame's edge.
    mImageLocation.h -= dh;
    mImageLocation.v -= dv;
    OffsetSubPanes(-dh, -dv);
    if (refresh) {
        Refresh();
    }
    if (mSuperView != nullptr) {
        mSuperView->SubImageChanged(this);
    }
}

void LView::ScrollImageTo(SInt32 left, SInt32 top, bool refresh) {
    SPoint32 position;
    GetScrollPosition(position);
    ScrollImageBy(left - position.h, top - position.v, refresh);
}

bool LView::ScrollPinnedImageBy(SInt32 dh, SInt32 dv, bool refresh) {
    SPoint32 position;
    GetScrollPosition(position);
    // An image 500 wide in a frame of 200 scrolls up to 300, so 280 + 50 is pinned to 300 and
    // moves by 20. An image smaller than the frame gets a limit of 0, which keeps the clamp's
    // bounds in order.
    const SInt32 maxH = std::max(0, mImageSize.width - mFrameSize.width);
    const SInt32 maxV = std::max(0, mImageSize.height - mFrameSize.height);
    const SInt32 pinnedH = std::clamp(position.h + dh, SInt32{0}, maxH);
    const SInt32 pinnedV = std::clamp(position.v + dv, SInt32{0}, maxV);
    if (pinnedH == position.h && pinnedV == position.v) {
        return false;
    }
    ScrollImageBy(pinnedH - position.h, pinnedV - position.v, refresh);
    return true;
}

bool LView::ScrollPinnedImageTo(SInt32 left, SInt32 top, bool refresh) {
    SPoint32 position;
    GetScrollPosition(position);
    return ScrollPinnedImageBy(left - position.h, top - position.v, refresh);
}

void LView::ReconcileFrameAndImage(bool refresh) {
    SPoint32 position;
    GetScrollPosition(position);
    SInt32 dh = 0;
    SInt32 dv = 0;
    // Position 150, frame 200 and image 300 show 50 past the right edge; with an overhang of 10
    // the view scrolls back 40, to 110. The min stops the scroll at position 0 even if the frame
    // is larger than the image.
    const SInt32 showRight = position.h + mFrameSize.width - mImageSize.width;
    if (showRight > mReconcileOverhang && position.h > 0) {
        dh = -std::min(position.h, showRight - mReconcileOverhang);
    }
    const SInt32 showBottom = position.v + mFrameSize.height - mImageSize.height;
    if (showBottom > mReconcileOverhang && position.v > 0) {
        dv = -std::min(position.v, showBottom - mReconcileOverhang);
    }
    ScrollImageBy(dh, dv, refresh);
}

void LView::CalcRevealedRect() {
    LPane::CalcRevealedRect();
    for (LPane* sub : mSubPanes) {
        sub->CalcRevealedRect();
    }
}

void LView::MoveBy(SInt32 dh, SInt32 dv, bool refresh) {
    if (dh == 0 && dv == 0) {
        return;
    }
    // The image moves with the frame, so the scroll position does not change.
    mImageLocation.h += dh;
    mImageLocation.v += dv;
    if (refresh) {
        // Refreshed once before the frame moves and once after, so that both the old and the new
        // place are redrawn.
        Refresh();
    }
    mFrameLocation.h += dh;
    mFrameLocation.v += dv;
    for (LPane* sub : mSubPanes) {
        sub->MoveBy(dh, dv, false);
    }
    CalcRevealedRect();
    if (refresh) {
        Refresh();
    }
}

void LView::ResizeFrameBy(SInt16 dw, SInt16 dh, bool refresh) {
    LPane::ResizeFrameBy(dw, dh, refresh);
    // Runs over a copy, so a sub pane that adds or removes panes while adapting does not upset the
    // loop.
    for (LPane* sub : std::vector<LPane*>(mSubPanes)) {
        sub->AdaptToSuperFrameSize(dw, dh, refresh);
    }
    CalcRevealedRect();
}

void LView::AdaptToNewSurroundings() {
    LPane::AdaptToNewSurroundings();
    for (LPane* sub : mSubPanes) {
        sub->AdaptToNewSurroundings();
    }
}

bool LView::FocusDraw(LPane* subPane) { return LPane::FocusDraw(subPane); }

void LView::Draw(RgnHandle updateRegion) {
    if (!IsVisible() || EmptyRect(&mRevealedRect)) {
        return;
    }
    // Sub panes show only inside the view's revealed rect: a region that misses it has nothing for any of them.
    if (updateRegion != nullptr && !detail::Meets(mRevealedRect, updateRegion)) {
        return;
    }
    // The view draws first and the sub panes follow in list order, so later ones cover earlier
    // ones.
    LPane::Draw(updateRegion);
    for (LPane* sub : std::vector<LPane*>(mSubPanes)) {
        sub->Draw(updateRegion);
    }
}

void LView::Click(SMouseDownEvent& event) {
    if (LPane* hit = FindSubPaneHitBy(event.whereLocal.h, event.whereLocal.v)) {
        hit->Click(event);
    } else {
        LPane::Click(event);
    }
}

void LView::SuperShow() {
    ShowSelf();
    for (LPane* sub : mSubPanes) {
        // A sub pane hidden in its own right is skipped with everything inside it, as its state
        // does not change with the super view's.
        if (sub->IsVisibleSelf()) {
            sub->SuperShow();
        }
    }
}

void LView::SuperHide() {
    HideSelf();
    for (LPane* sub : mSubPanes) {
        if (sub->IsVisibleSelf()) {
            sub->SuperHide();
        }
    }
}

void LView::SuperActivate() {
    ActivateSelf();
    for (LPane* sub : mSubPanes) {
        // Unlike showing and hiding, activation also reaches hidden sub panes.
        sub->SuperActivate();
    }
}

void LView::SuperDeactivate() {
    DeactivateSelf();
    for (LPane* sub : mSubPanes) {
        sub->SuperDeactivate();
    }
}

void LView::SuperEnable() {
    EnableSelf();
    for (LPane* sub : mSubPanes) {
        sub->SuperEnable();
    }
}

void LView::SuperDisable() {
    DisableSelf();
    for (LPane* sub : mSubPanes) {
        sub->SuperDisable();
    }
}

// The pane's own flag is saved before it changes, whether or not its super views are visible. Any
// state but triState_Off shows the pane. A null pane is ignored; any other must outlive this
// object.
StPaneVisibleState::StPaneVisibleState(LPane* pane, ETriState visible)
    : mPane(pane), mWasVisible(pane != nullptr && pane->IsVisibleSelf()) {
    if (mPane != nullptr) {
        visible == triState_Off ? mPane->Hide() : mPane->Show();
    }
}

StPaneVisibleState::~StPaneVisibleState() {
    if (mPane != nullptr) {
        mWasVisible ? mPane->Show() : mPane->Hide();
    }
}
