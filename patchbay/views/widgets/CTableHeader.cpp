/*
 * The header keeps its subpanes in a list sorted by left edge, hit-tests the right edges of the
 * captions and turns a drag on one into a new column width. A press arrives through Execute, as
 * the attachment of a caption, or through Click and ClickSelf; on an edge it leads to TrackMouse,
 * DragGrayRect and ExpandColWidth. SetColWidth joins the same path at ExpandColWidth, which moves
 * the later panes, refits the filler and broadcasts the change. Column numbers start at 1, and 0
 * means no column. RefreshSubPanesInfo has to run again after captions are added or removed, since
 * the other methods rely on its list.
 */
#include "CTableHeader.h"

#include "DragGrayRgn.h"
#include "LControl.h"
#include "LStream.h"
#include "LWindow.h"
#include "QDPorts.h"
#include "QDRects.h"
#include "QDRegions.h"
#include "UDesktopServices.h"
#include "UDrawingState.h"

// The array passes pointers to its items, and the items are themselves pane pointers, hence the
// double indirection. A negative result puts the first pane to the left.
SInt32 CPaneLocComparator::Compare(const void* a, const void* b, UInt32, UInt32) const {
    const LPane* first = *static_cast<LPane* const*>(a);
    const LPane* second = *static_cast<LPane* const*>(b);
    SPoint32 at1;
    SPoint32 at2;
    first->GetFrameLocation(at1);
    second->GetFrameLocation(at2);
    return at1.h - at2.h;
}

namespace {

Point PortPointOf(const LPane* pane, Point global) {
    pane->GlobalToPortPoint(global);
    return global;
}

}  // namespace

CTableHeader::CTableHeader(const SPaneInfo& paneInfo, const SViewInfo& viewInfo, PaneIDT limitPaneID,
                           SInt16 rightExtension, SInt16 bottomExtension, SInt16 resizeCursor)
    : LView(paneInfo, viewInfo),
      mResizeCursor(resizeCursor),
      mLimitPaneID(limitPaneID),
      mRightExtension(rightExtension),
      mBottomExtension(bottomExtension) {}

CTableHeader::CTableHeader(LStream* stream) : LView(stream) {
    SInt32 limit = -1;
    SInt16 cursor = 0;
    *stream >> limit >> mRightExtension >> mBottomExtension >> cursor;
    mLimitPaneID = limit;
    if (cursor != 0) {
        mResizeCursor = cursor;
    }
}

// The captions hold the header as an attachment, so it is taken off them while the header is still
// whole. Each listed pane is called here and must still exist.
CTableHeader::~CTableHeader() { ForgetColumns(); }

void CTableHeader::FinishCreateSelf() {
    RefreshSubPanesInfo();
    AdjustImageSize(true);
}

void CTableHeader::ForgetColumns() {
    // Going from the last item down keeps the indexes still to be visited unchanged by the
    // removals.
    for (SInt32 i = mColumns.GetCount(); i >= 1; --i) {
        mColumns[i]->RemoveAttachment(this);
        mColumns.RemoveItemsAt(1, i);
    }
}

// Rebuilds the list from the current subpanes. The old attachments go first, so that no caption
// carries the header twice. The comparator is set aside while panes are added and put back before
// the list is used, because the last item in sorted order becomes mFiller. The false in
// AddAttachment leaves ownership of the header where it was, so a caption does not delete it.
void CTableHeader::RefreshSubPanesInfo() {
    ForgetColumns();
    mColumns.SetComparator(nullptr);
    for (LPane* pane : GetSubPanes()) {
        mColumns.AddItem(pane);
    }
    mColumns.SetComparator(&mComparator);
    for (LPane* pane : mColumns) {
        pane->AddAttachment(this, nullptr, false);
    }
    mFiller = mColumns.GetCount() > 0 ? mColumns[mColumns.GetCount()] : nullptr;
}

LPane* CTableHeader::GetColumnPane(UInt32 column) const {
    const auto index = static_cast<SInt32>(column);
    // The range test comes first so that a number above 0x7FFFFFFF never reaches the array as a
    // negative index.
    return column <= 0x7FFFFFFFu && mColumns.ValidIndex(index) ? mColumns[index] : nullptr;
}

// With three captions and a filler the list holds four panes and the answer is 3.
UInt16 CTableHeader::GetNumColumns() const {
    const SInt32 count = mColumns.GetCount();
    return static_cast<UInt16>(mHasFiller && count > 0 ? count - 1 : count);
}

UInt16 CTableHeader::GetColWidth(UInt32 column) const {
    const LPane* pane = GetColumnPane(column);
    if (pane == nullptr) {
        return 0;
    }
    SDimension16 size;
    pane->GetFrameSize(size);
    return static_cast<UInt16>(size.width);
}

// The difference may wrap in 16 bits, and ExpandColWidth reads it back as signed: going from 100
// to 80 passes 65516, which is -20 there.
void CTableHeader::SetColWidth(UInt16 width, UInt32 column) {
    if (GetColumnPane(column) != nullptr) {
        ExpandColWidth(static_cast<UInt16>(width - GetColWidth(column)), column);
    }
}

UInt32 CTableHeader::GetHitColIndex(Point portPoint) {
    // From the right, so that of two edges closer than twice the edge size the right-hand one wins.
    for (SInt32 i = mColumns.GetCount(); i >= 1; --i) {
        LPane* pane = mColumns[i];
        Rect frame;
        if (!pane->CalcPortFrameRect(frame)) {
            continue;
        }
        // For a right edge at 100 the columns of pixels from 96 to 103 count as a hit. Only the
        // horizontal position is tested, and mFiller is passed over.
        if (frame.right - kEdgeSize <= portPoint.h && portPoint.h < frame.right + kEdgeSize && pane != mFiller) {
            return static_cast<UInt32>(i);
        }
    }
    return 0;
}

bool CTableHeader::IsInvalidClick(Point portPoint) {
    Rect frame;
    return mHasFiller && mFiller != nullptr && mFiller->CalcPortFrameRect(frame) && PtInRect(portPoint, &frame);
}

void CTableHeader::SetCursor() {
    if (mResizeCursor != 0) {
        UCursor::SetCursorID(mResizeCursor);
    }
}

// Runs for the caption the header is attached to. False keeps the caption from handling the
// message itself: after a press on an edge, a press on the filler, or once the resize cursor is
// set. The type behind param depends on the message, a mouse-down event for msg_Click and a plain
// event record for msg_AdjustCursor.
bool CTableHeader::Execute(MessageT message, void* param) {
    if (message == msg_Click && param != nullptr) {
        const Point point = PortPointOf(this, static_cast<SMouseDownEvent*>(param)->macEvent.where);
        if (const UInt32 column = GetHitColIndex(point); column != 0) {
            TrackMouse(point, column);
            return false;
        }
        return !IsInvalidClick(point);
    }
    if (message == msg_AdjustCursor && param != nullptr) {
        const Point point = PortPointOf(this, static_cast<EventRecord*>(param)->where);
        if (GetHitColIndex(point) != 0) {
            SetCursor();
            return false;
        }
    }
    return true;
}

void CTableHeader::Click(SMouseDownEvent& event) {
    const Point point = PortPointOf(this, event.macEvent.where);
    // The edge is tested first, so a column whose caption ignores clicks can still be resized.
    if (GetHitColIndex(point) == 0) {
        // Captions that are controls without a value message do not react to clicks.
        const auto* control = dynamic_cast<const LControl*>(FindDeepSubPaneContaining(point.h, point.v));
        if (control != nullptr && control->GetValueMessage() == 0) {
            return;
        }
    }
    LView::Click(event);
}

void CTableHeader::ClickSelf(const SMouseDownEvent& event) {
    const Point point = PortPointOf(this, event.macEvent.where);
    if (const UInt32 column = GetHitColIndex(point); column != 0) {
        TrackMouse(point, column);
    }
}

void CTableHeader::AdjustMouseSelf(Point portMouse, const EventRecord&, RgnHandle) {
    if (GetHitColIndex(portMouse) != 0) {
        SetCursor();
    } else {
        UCursor::SetArrow();
    }
}

void CTableHeader::TrackMouse(Point portPoint, UInt32 column) {
    if (GetClickCount() > 1 && mDoubleClickMessage != 0) {
        // Listeners get a pointer to this local copy, which is valid only during the broadcast.
        UInt32 columnNumber = column;
        BroadcastMessage(mDoubleClickMessage, &columnNumber);
        return;
    }
    Rect bounds;
    LPane* limit = nullptr;
    if (mLimitPaneID != -1) {
        // The search widens one superview at a time, so a pane with this ID close to the header is
        // found before one farther out. Without a limit pane the header's own frame bounds the
        // drag.
        for (LView* view = GetSuperView(); view != nullptr && limit == nullptr; view = view->GetSuperView()) {
            limit = view->FindPaneByID(mLimitPaneID);
        }
    }
    if (limit == nullptr || !limit->CalcPortFrameRect(bounds)) {
        CalcPortFrameRect(bounds);
    }
    bounds.right = static_cast<SInt16>(bounds.right + mRightExtension);
    bounds.bottom = static_cast<SInt16>(bounds.bottom + mBottomExtension);
    const Rect line = {bounds.top, portPoint.h, bounds.bottom, static_cast<SInt16>(portPoint.h + 1)};
    // The same rectangle serves as limit and slop, so releasing the mouse outside it cancels the
    // drag and leaves the width alone.
    const SInt32 offset = DragGrayRect(line, portPoint, bounds, bounds);
    if (offset != kDragCancelled) {
        // The low word holds the horizontal movement as a signed 16-bit number: 0xFFEC means 20
        // pixels to the left.
        ExpandColWidth(static_cast<UInt16>(offset & 0xFFFF), column);
    }
}

// Drags the outline in the window's port and answers DragGrayRgn's result unchanged. The port,
// origin and clip it alters are all put back before it returns.
SInt32 CTableHeader::DragGrayRect(const Rect& line, Point start, const Rect& limit, const Rect& slop) {
    GrafPtr savedPort = nullptr;
    GetPort(&savedPort);
    if (LWindow* window = GetContainingWindow()) {
        window->EstablishPort();
    }
    Rect portBounds;
    GrafPtr port = nullptr;
    GetPort(&port);
    GetPortBounds(port, &portBounds);
    RgnHandle savedClip = NewRgn();
    GetClip(savedClip);
    SInt32 result = kDragCancelled;
    {
        // The pen state is restored at the end of this block, while the window's port is still
        // current.
        StColorPenState savedPen;
        StColorPenState::Normalize();
        // Port coordinates from here on: the line, the start point and the rectangles are all given in them.
        SetOrigin(0, 0);
        ClipRect(&limit);
        RgnHandle outline = NewRgn();
        RectRgn(outline, &line);
        result = DragGrayRgn(outline, start, &limit, &slop, hAxisOnly, nullptr);
        DisposeRgn(outline);
        SetOrigin(portBounds.left, portBounds.top);
        SetClip(savedClip);
    }
    // SetClip copied the region, so this one is still the method's own to dispose of.
    DisposeRgn(savedClip);
    SetPort(savedPort);
    return result;
}

void CTableHeader::ExpandColWidth(UInt16 delta, UInt32 column) {
    LPane* pane = GetColumnPane(column);
    if (pane == nullptr) {
        return;
    }
    auto change = static_cast<SInt16>(delta);
    const auto width = static_cast<SInt16>(GetColWidth(column));
    // A column shrinks to zero at most: at width 30, a change of -50 becomes -30. The later panes
    // then move by the reduced amount, so no gap or overlap arises.
    if (change < 0 && -change > width) {
        change = static_cast<SInt16>(-width);
    }
    pane->ResizeFrameBy(change, 0, false);
    for (auto i = static_cast<SInt32>(column) + 1; i <= mColumns.GetCount(); ++i) {
        mColumns[i]->MoveBy(change, 0, false);
    }
    // This follows the moves because it computes from the filler's new position.
    AdjustImageSize(true);
    if (mWidthMessage != 0) {
        BroadcastMessage(mWidthMessage, this);
    }
}

// Stretches the filler to the right end of the frame and sets the image width to match. In a frame
// 300 wide, a filler starting at 220 gets 80. One starting at 340 gets 0, and the image becomes
// 340 wide, more than the frame shows.
void CTableHeader::AdjustImageSize(bool refresh) {
    if (mFiller == nullptr) {
        return;
    }
    SPoint32 fillerAt;
    SPoint32 headerAt;
    mFiller->GetFrameLocation(fillerAt);
    GetFrameLocation(headerAt);
    const SInt32 offset = fillerAt.h - headerAt.h;
    SDimension16 filler;
    mFiller->GetFrameSize(filler);
    if (mHasFiller) {
        const SInt16 width = offset < mFrameSize.width ? static_cast<SInt16>(mFrameSize.width - offset) : SInt16{0};
        mFiller->ResizeFrameTo(width, filler.height, false);
        filler.width = width;
    }
    ResizeImageTo(offset + filler.width, mImageSize.height, false);
    if (refresh) {
        Refresh();
    }
}
