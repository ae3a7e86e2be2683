/*
 * Keeps the state and default behaviour of one rectangle in a tree of views: its frame, what shows
 * of it, its visible, active and enabled flags, and its drawing and mouse handling. The frame is
 * stored in port coordinates, and the super view's image origin converts it to local ones. Changes
 * of place or size recompute the revealed rectangle, which Refresh, Draw and FocusDraw then rely
 * on. Drawing focuses the port, narrows the clip, asks the attachments and ends in DrawSelf;
 * clicks and mouse adjustment likewise pass through the attachments before the overridable Self
 * method.
 */
#include "LPane.h"

#include <algorithm>

#include "LStream.h"
#include "LView.h"
#include "LWindow.h"
#include "QDPen.h"
#include "QDPorts.h"
#include "QDRects.h"
#include "QDRegions.h"
#include "UPPobFormat.h"
#include "detail/Geometry.h"
#include "TarnCFStringText.h"

// Neither pointer owns its pane; the destructor clears them when that pane goes away.
LPane* LPane::sLastPaneMoused = nullptr;
LPane* LPane::sLastPaneClicked = nullptr;
SInt16 LPane::sBitDepth = 32;
bool LPane::sDeviceHasColor = true;
SInt16 LPane::sClickCount = 0;
LView* LPane::sDefaultView = nullptr;

LPane::LPane() = default;

LPane::LPane(const SPaneInfo& info) { InitPane(info); }

// The super view comes from sDefaultView at the moment of construction, so it has to be set before
// the pane is read. With a null default the pane starts without a super view.
LPane::LPane(LStream* stream) {
    SPaneInfo info;
    ReadPaneInfo(*stream, info);
    info.superView = sDefaultView;
    InitPane(info);
}

// The location must be set before PutInside, which adds the super view's image origin to it: left
// 10 in an image whose origin is at port 100 becomes 110. This runs from the constructors, so the
// virtual calls reach LPane's own versions, not a subclass's overrides.
void LPane::InitPane(const SPaneInfo& info) {
    mPaneID = info.paneID;
    mFrameSize = {info.width, info.height};
    mUserCon = info.userCon;
    mFrameBinding = info.bindings;
    mVisible = info.visible;
    mEnabled = info.enabled;
    mFrameLocation = {info.left, info.top};
    if (info.superView != nullptr) {
        // The frame was given in the super view's image coordinates.
        PutInside(info.superView, true);
    } else {
        CalcRevealedRect();
    }
}

LPane::~LPane() {
    if (sLastPaneMoused == this) {
        sLastPaneMoused = nullptr;
    }
    if (sLastPaneClicked == this) {
        sLastPaneClicked = nullptr;
    }
    if (mSuperView != nullptr) {
        mSuperView->RemoveSubPane(this);
    }
}

void LPane::FinishCreate() {
    // The flag is set before the hook runs, so a repeated or nested call does not run
    // FinishCreateSelf twice.
    if (!mFinished) {
        mFinished = true;
        FinishCreateSelf();
    }
}

// Moves the pane between super views. With orient, a pane at port 110 under an image origin of 100
// goes back to 10, then becomes 50 under a new origin of 40. Without orient the new origin is not
// added. The old origin must be taken while mSuperView still names the old view, because
// SuperImageOrigin reads it.
void LPane::PutInside(LView* superView, bool orient) {
    if (mSuperView != nullptr) {
        // Back to the old super view's image coordinates, so that orienting puts it at the same place.
        const SPoint32 old = SuperImageOrigin();
        mFrameLocation.h -= old.h;
        mFrameLocation.v -= old.v;
        mSuperView->RemoveSubPane(this);
    }
    mSuperView = superView;
    if (superView != nullptr) {
        superView->AddSubPane(this);
        if (orient) {
            const SPoint32 origin = SuperImageOrigin();
            mFrameLocation.h += origin.h;
            mFrameLocation.v += origin.v;
        }
    }
    CalcRevealedRect();
}

LWindow* LPane::GetContainingWindow() const {
    const LPane* top = this;
    while (top->mSuperView != nullptr) {
        top = top->mSuperView;
    }
    // The root of the tree counts only if it is a window; a pane in a detached tree gets null,
    // which callers have to check. A window asked for its own window gets itself.
    return dynamic_cast<LWindow*>(const_cast<LPane*>(top));
}

StringPtr LPane::GetDescriptor(Str255 outDescriptor) const {
    outDescriptor[0] = 0;
    return outDescriptor;
}

void LPane::SetDescriptor(ConstStr255Param) {}

void LPane::SetCFDescriptor(CFStringRef descriptor) {
    const std::string text = TarnMacRomanOfString(descriptor);
    Str255 pascal;
    // A Pascal string keeps its length in one byte, so a text of 300 bytes is cut to its first
    // 255.
    pascal[0] = static_cast<UInt8>(std::min<std::size_t>(text.size(), 255));
    std::copy_n(text.begin(), pascal[0], pascal + 1);
    SetDescriptor(pascal);
}

CFStringRef LPane::CopyCFDescriptor() const {
    Str255 text = {0};
    GetDescriptor(text);
    return CFStringCreateWithPascalString(nullptr, text, kCFStringEncodingMacRoman);
}

SPoint32 LPane::SuperImageOrigin() const {
    if (mSuperView == nullptr) {
        // Without a super view, local and port coordinates are the same.
        return {0, 0};
    }
    SPoint32 image;
    mSuperView->GetImageLocation(image);
    return image;
}

bool LPane::CalcPortFrameRect(Rect& frame) const {
    frame = detail::PortRect(mFrameLocation, mFrameSize);
    return true;
}

bool LPane::CalcLocalFrameRect(Rect& frame) const {
    const SPoint32 origin = SuperImageOrigin();
    frame = detail::PortRect({mFrameLocation.h - origin.h, mFrameLocation.v - origin.v}, mFrameSize);
    return true;
}

// Intersects the port frame with the super view's revealed rectangle, so the super view's must be
// up to date first. A frame spanning 50 to 150 across in a super view revealed from 0 to 100 keeps
// 50 to 100. No overlap leaves an all-zero rectangle, which Draw treats as nothing to draw.
void LPane::CalcRevealedRect() {
    CalcPortFrameRect(mRevealedRect);
    if (mSuperView != nullptr) {
        Rect superRevealed = mSuperView->GetRevealedRect();
        if (!SectRect(&mRevealedRect, &superRevealed, &mRevealedRect)) {
            mRevealedRect = {0, 0, 0, 0};
        }
    }
}

void LPane::PortToLocalPoint(Point& point) const {
    const SPoint32 origin = SuperImageOrigin();
    point.h = detail::Clamp16(point.h - origin.h);
    point.v = detail::Clamp16(point.v - origin.v);
}

void LPane::LocalToPortPoint(Point& point) const {
    const SPoint32 origin = SuperImageOrigin();
    point.h = detail::Clamp16(point.h + origin.h);
    point.v = detail::Clamp16(point.v + origin.v);
}

void LPane::GlobalToPortPoint(Point& point) const {
    // Without a containing window the point is left unchanged.
    if (const LWindow* window = GetContainingWindow()) {
        window->GlobalToPortPoint(point);
    }
}

void LPane::PortToGlobalPoint(Point& point) const {
    if (const LWindow* window = GetContainingWindow()) {
        window->PortToGlobalPoint(point);
    }
}

bool LPane::PointIsInFrame(SInt32 h, SInt32 v) const {
    // The right and bottom edges lie outside: a pane at 10 with width 20 takes 10 to 29. Both the
    // arguments and the frame are in port coordinates.
    return h >= mFrameLocation.h && h < mFrameLocation.h + mFrameSize.width && v >= mFrameLocation.v &&
           v < mFrameLocation.v + mFrameSize.height;
}

bool LPane::IsHitBy(SInt32 h, SInt32 v) { return PointIsInFrame(h, v) && IsVisible(); }

void LPane::MoveBy(SInt32 dh, SInt32 dv, bool refresh) {
    if (dh == 0 && dv == 0) {
        return;
    }
    // Refresh uses the current revealed rectangle, so it is called once before the move for the
    // area left behind and once after it for the area now covered.
    if (refresh) {
        Refresh();
    }
    mFrameLocation.h += dh;
    mFrameLocation.v += dv;
    CalcRevealedRect();
    if (refresh) {
        Refresh();
    }
}

// Turns a position relative to the super view's frame into a distance for MoveBy: with the super
// frame at 100, h 5 and the pane at 120, it moves by -15. PlaceInSuperImageAt measures from the
// image origin instead, which differs once the image is offset from the frame.
void LPane::PlaceInSuperFrameAt(SInt32 h, SInt32 v, bool refresh) {
    SPoint32 base = {0, 0};
    if (mSuperView != nullptr) {
        mSuperView->GetFrameLocation(base);
    }
    MoveBy(base.h + h - mFrameLocation.h, base.v + v - mFrameLocation.v, refresh);
}

void LPane::PlaceInSuperImageAt(SInt32 h, SInt32 v, bool refresh) {
    const SPoint32 origin = SuperImageOrigin();
    MoveBy(origin.h + h - mFrameLocation.h, origin.v + v - mFrameLocation.v, refresh);
}

void LPane::ResizeFrameBy(SInt16 dw, SInt16 dh, bool refresh) {
    if (dw == 0 && dh == 0) {
        return;
    }
    if (refresh) {
        Refresh();
    }
    // A size never goes below zero: width 10 changed by -30 gives 0.
    mFrameSize.width = detail::Clamp16(std::max(0, mFrameSize.width + dw));
    mFrameSize.height = detail::Clamp16(std::max(0, mFrameSize.height + dh));
    CalcRevealedRect();
    if (refresh) {
        Refresh();
    }
}

void LPane::ResizeFrameTo(SInt16 width, SInt16 height, bool refresh) {
    ResizeFrameBy(detail::Clamp16(width - mFrameSize.width), detail::Clamp16(height - mFrameSize.height), refresh);
}

void LPane::AdaptToSuperFrameSize(SInt32 dw, SInt32 dh, bool refresh) {
    // A bound right (bottom) edge moves with the super view's; with the left (top) edge bound too, the pane
    // stretches, else it moves.
    SInt32 width = 0;
    SInt32 height = 0;
    SInt32 moveH = 0;
    SInt32 moveV = 0;
    // For a super view that grows by 20, a pane bound left and right widens by 20, one bound only
    // at the right moves by 20, and one not bound at the right keeps its place and width.
    if (mFrameBinding.right) {
        (mFrameBinding.left ? width : moveH) = dw;
    }
    if (mFrameBinding.bottom) {
        (mFrameBinding.top ? height : moveV) = dh;
    }
    ResizeFrameBy(detail::Clamp16(width), detail::Clamp16(height), refresh);
    MoveBy(moveH, moveV, refresh);
}

void LPane::AdaptToNewSurroundings() { CalcRevealedRect(); }

void LPane::Show() {
    if (!mVisible) {
        mVisible = true;
        // The pane's own flag is already set, so this tests the super views: inside a hidden one,
        // only the flag changes.
        if (IsVisible()) {
            SuperShow();
            Refresh();
        }
    }
}

void LPane::Hide() {
    if (mVisible) {
        const bool was = IsVisible();
        if (was) {
            // Must come before the flag is cleared, since Refresh does nothing for a hidden pane
            // and the area would not be redrawn.
            Refresh();
        }
        mVisible = false;
        if (was) {
            SuperHide();
        }
    }
}

bool LPane::IsVisible() const {
    for (const LPane* p = this; p != nullptr; p = p->mSuperView) {
        if (!p->mVisible) {
            return false;
        }
    }
    return true;
}

void LPane::Activate() {
    if (!mActive) {
        mActive = true;
        SuperActivate();
    }
}

void LPane::Deactivate() {
    if (mActive) {
        mActive = false;
        SuperDeactivate();
    }
}

bool LPane::IsActive() const {
    for (const LPane* p = this; p != nullptr; p = p->mSuperView) {
        if (!p->mActive) {
            return false;
        }
    }
    return true;
}

void LPane::Enable() {
    if (!mEnabled) {
        mEnabled = true;
        SuperEnable();
    }
}

void LPane::Disable() {
    if (mEnabled) {
        mEnabled = false;
        SuperDisable();
    }
}

bool LPane::IsEnabled() const {
    for (const LPane* p = this; p != nullptr; p = p->mSuperView) {
        if (!p->mEnabled) {
            return false;
        }
    }
    return true;
}

void LPane::Refresh() {
    if (IsVisible()) {
        RefreshRect(mRevealedRect);
    }
}

void LPane::RefreshRect(const Rect& portRect) {
    if (LWindow* window = GetContainingWindow()) {
        window->InvalPortRect(portRect);
    }
}

// Draws the pane if it is visible, has a revealed part and meets the update region; a null region
// means no such limit.
void LPane::Draw(RgnHandle updateRegion) {
    if (!IsVisible() || EmptyRect(&mRevealedRect)) {
        return;
    }
    // A region that misses the pane leaves nothing of it to draw.
    if (updateRegion != nullptr && !detail::Meets(mRevealedRect, updateRegion)) {
        return;
    }
    // FocusDraw has to come first: it sets the origin and the clip that GetClip reads below.
    if (!FocusDraw()) {
        return;
    }
    if (updateRegion != nullptr) {
        // Only the part of the pane inside the update region (port coordinates) is drawn.
        RgnHandle clip = NewRgn();
        RgnHandle local = NewRgn();
        GetClip(clip);
        // The offset is applied to a copy, so the caller's region stays in port coordinates for
        // other panes.
        CopyRgn(updateRegion, local);
        const SPoint32 origin = SuperImageOrigin();
        OffsetRgn(local, detail::Clamp16(-origin.h), detail::Clamp16(-origin.v));
        SectRgn(clip, local, clip);
        const bool nothingToDraw = EmptyRgn(clip);
        SetClip(clip);
        DisposeRgn(local);
        DisposeRgn(clip);
        if (nothingToDraw) {
            return;
        }
    }
    Rect frame;
    CalcLocalFrameRect(frame);
    // Attachments get the frame in local coordinates and can stop DrawSelf by making this call
    // return false.
    if (ExecuteAttachments(msg_DrawOrPrint, &frame)) {
        DrawSelf();
    }
}

bool LPane::FocusDraw(LPane*) {
    LWindow* window = GetContainingWindow();
    if (window == nullptr || window->GetMacPort() == nullptr) {
        return false;
    }
    window->EstablishPort();
    const SPoint32 origin = SuperImageOrigin();
    // With the image origin at port 100, the port's left edge becomes -100, so local 0 falls at
    // port 100. The clip is set after this and needs the same shift: a revealed span of 110 to 210
    // becomes 10 to 110.
    SetOrigin(detail::Clamp16(-origin.h), detail::Clamp16(-origin.v));
    Rect clip = mRevealedRect;
    OffsetRect(&clip, detail::Clamp16(-origin.h), detail::Clamp16(-origin.v));
    ClipRect(&clip);
    ApplyForeAndBackColors();
    return true;
}

// The port is focused in either case; alwaysFocus merely turns a failed focus into a true result.
bool LPane::FocusExposed(bool alwaysFocus) { return FocusDraw() || alwaysFocus; }

// Focus is set afresh by every FocusDraw here, so there is nothing cached to forget.
void LPane::OutOfFocus(LView*) {}

// Asks up the tree, and a pane without a super view answers black on white. Either pointer may be
// null when that colour is not wanted.
void LPane::GetForeAndBackColors(RGBColor* fore, RGBColor* back) const {
    if (mSuperView != nullptr) {
        mSuperView->GetForeAndBackColors(fore, back);
        return;
    }
    if (fore != nullptr) {
        *fore = {0, 0, 0};
    }
    if (back != nullptr) {
        *back = {0xFFFF, 0xFFFF, 0xFFFF};
    }
}

void LPane::ApplyForeAndBackColors() const {
    RGBColor fore;
    RGBColor back;
    GetForeAndBackColors(&fore, &back);
    RGBForeColor(&fore);
    RGBBackColor(&back);
}

void LPane::UpdatePort() {
    if (LWindow* window = GetContainingWindow()) {
        window->UpdatePort();
    }
}

void LPane::Click(SMouseDownEvent& event) {
    if (!IsEnabled()) {
        return;
    }
    // Recorded before the attachments run, so it is set even when they keep ClickSelf from being
    // called. A pane disabled itself or through a super view leaves the previous value.
    sLastPaneClicked = this;
    if (ExecuteAttachments(msg_Click, &event)) {
        ClickSelf(event);
    }
}

void LPane::AdjustMouse(Point portMouse, const EventRecord& event, RgnHandle mouseRegion) {
    // The attachments receive the caller's event itself, not a copy, and a false result skips
    // AdjustMouseSelf.
    if (ExecuteAttachments(msg_AdjustCursor, const_cast<EventRecord*>(&event))) {
        AdjustMouseSelf(portMouse, event, mouseRegion);
    }
}

void LPane::AdjustMouseSelf(Point, const EventRecord&, RgnHandle) {}

void LPane::MouseEnter(Point, const EventRecord&) {}

void LPane::MouseWithin(Point, const EventRecord&) {}

void LPane::MouseLeave() {}
