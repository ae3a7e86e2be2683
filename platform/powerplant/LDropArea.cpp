/*
 * Links the Drag Manager's callbacks to drop area objects. A window with at least one area has one
 * pair of handlers, which look up the area under the mouse in that window's list and pass the drag
 * on to it. The area the drag is over is remembered between callbacks, so that the old one can be
 * left before the new one is entered. Areas join the list when made and leave it when destroyed,
 * and the handlers come with the first and go with the last.
 */
#include "LDropArea.h"

#include <algorithm>
#include <map>
#include <vector>

#include "LPane.h"
#include "LView.h"
#include "LWindow.h"
#include "QDPen.h"
#include "QDPorts.h"
#include "QDRects.h"
#include "QDShapes.h"
#include "UDrawingState.h"

namespace {

// The drop areas of each window, in the order they were made, and the one the drag is over.
std::map<WindowPtr, std::vector<LDropArea*>>& areas() {
    // Made on first use, so the map exists however early the first area is constructed.
    static std::map<WindowPtr, std::vector<LDropArea*>> byWindow;
    return byWindow;
}

LDropArea*& currentArea() {
    static LDropArea* current = nullptr;
    return current;
}

LDropArea* findArea(WindowPtr window, Point global) {
    const auto found = areas().find(window);
    if (found == areas().end()) {
        return nullptr;
    }
    LDropArea* best = nullptr;
    for (LDropArea* area : found->second) {
        if (area->PointInDropArea(global) &&
            (best == nullptr || area->GetDropAreaDepth() >= best->GetDropAreaDepth())) {
            best = area;
        }
    }
    return best;
}

Point dragMouse(DragReference drag) {
    Point mouse = {0, 0};
    GetDragMouse(drag, &mouse, nullptr);
    return mouse;
}

bool hasLeftSender(DragReference drag) {
    // Starts at zero, so attributes that cannot be read count as not having left the sender.
    DragAttributes attributes = 0;
    GetDragAttributes(drag, &attributes);
    return (attributes & kDragHasLeftSenderWindow) != 0;
}

OSErr trackingHandler(DragTrackingMessage message, WindowRef window, void*, DragRef drag) {
    LDropArea*& current = currentArea();
    switch (message) {
        case kDragTrackingEnterWindow:
            // Only forgets the area of an earlier drag or window; the first area is entered when
            // the next in-window message finds it.
            current = nullptr;
            break;
        case kDragTrackingInWindow: {
            LDropArea* now = findArea(window, dragMouse(drag));
            // When the mouse moves off all areas, now is null: the old area is left and none is
            // entered.
            if (now != current) {
                if (current != nullptr) {
                    current->LeaveDropArea(drag);
                }
                current = now;
                if (current != nullptr) {
                    current->EnterDropArea(drag, hasLeftSender(drag));
                }
            }
            if (current != nullptr) {
                current->InsideDropArea(drag);
            }
            break;
        }
        case kDragTrackingLeaveWindow:
            if (current != nullptr) {
                current->LeaveDropArea(drag);
                current = nullptr;
            }
            break;
        default:
            break;
    }
    return noErr;
}

OSErr receiveHandler(WindowRef window, void*, DragRef drag) {
    // Looks the area up again from the mouse and asks it again, rather than relying on what
    // tracking remembered.
    LDropArea* area = findArea(window, dragMouse(drag));
    if (area == nullptr || !area->DragIsAcceptable(drag)) {
        return dragNotAcceptedErr;
    }
    area->DoDragReceive(drag);
    return noErr;
}

}  // namespace

LDropArea::LDropArea(WindowPtr macWindow) : mMacWindow(macWindow) {
    auto& list = areas()[macWindow];
    // An empty list means this is the window's first area, so the handlers are not there yet.
    if (list.empty()) {
        InstallTrackingHandler(&trackingHandler, macWindow, nullptr);
        InstallReceiveHandler(&receiveHandler, macWindow, nullptr);
    }
    list.push_back(this);
}

LDropArea::~LDropArea() {
    // Otherwise the next tracking message would call LeaveDropArea on a deleted object.
    if (currentArea() == this) {
        currentArea() = nullptr;
    }
    auto found = areas().find(mMacWindow);
    if (found == areas().end()) {
        return;
    }
    std::erase(found->second, this);
    if (found->second.empty()) {
        RemoveTrackingHandler(&trackingHandler, mMacWindow);
        RemoveReceiveHandler(&receiveHandler, mMacWindow);
        // With the entry gone, a later area in the same window finds an empty list and installs
        // the handlers again.
        areas().erase(found);
    }
}

// All or nothing: one item that is refused or cannot be read refuses the whole drag, and so does a
// drag with no items. Drag items are numbered from 1.
bool LDropArea::DragIsAcceptable(DragReference drag) {
    UInt16 count = 0;
    if (CountDragItems(drag, &count) != noErr || count == 0) {
        return false;
    }
    for (UInt16 index = 1; index <= count; ++index) {
        ItemReference item = 0;
        if (GetDragItemReferenceNumber(drag, index, &item) != noErr || !ItemIsAcceptable(drag, item)) {
            return false;
        }
    }
    return true;
}

// Refuses everything, so a subclass must override this or DragIsAcceptable to receive drops.
bool LDropArea::ItemIsAcceptable(DragReference, ItemReference) { return false; }

void LDropArea::EnterDropArea(DragReference drag, bool) {
    mCanAcceptCurrentDrag = DragIsAcceptable(drag);
    // The flag pairs each highlight with one removal, which an XOR highlight depends on: drawing
    // it an extra time would erase it.
    if (mCanAcceptCurrentDrag && !mIsHilited) {
        HiliteDropArea(drag);
        mIsHilited = true;
    }
}

void LDropArea::LeaveDropArea(DragReference drag) {
    if (mIsHilited) {
        UnhiliteDropArea(drag);
        mIsHilited = false;
    }
    mCanAcceptCurrentDrag = false;
}

void LDropArea::InsideDropArea(DragReference) {}

void LDropArea::HiliteDropArea(DragReference) {}

void LDropArea::UnhiliteDropArea(DragReference) {}

void LDropArea::DoDragReceive(DragReference drag) {
    UInt16 count = 0;
    if (CountDragItems(drag, &count) != noErr) {
        return;
    }
    DragAttributes attributes = 0;
    GetDragAttributes(drag, &attributes);
    for (UInt16 index = 1; index <= count; ++index) {
        ItemReference item = 0;
        if (GetDragItemReferenceNumber(drag, index, &item) != noErr) {
            // An item that cannot be read is skipped and the others are still delivered.
            continue;
        }
        Rect bounds = {0, 0, 0, 0};
        GetDragItemBounds(drag, item, &bounds);
        ReceiveDragItem(drag, attributes, item, bounds);
    }
}

void LDropArea::ReceiveDragItem(DragReference, DragAttributes, ItemReference, Rect&) {}

LDragAndDrop::LDragAndDrop(WindowPtr macWindow, LPane* pane) : LDropArea(macWindow), mPane(pane) {}

// A hidden or disabled pane takes no drags, so an area behind it can be found instead.
bool LDragAndDrop::PointInDropArea(Point globalPoint) {
    if (mPane == nullptr || !mPane->IsVisible() || !mPane->IsEnabled()) {
        return false;
    }
    Point port = globalPoint;
    mPane->GlobalToPortPoint(port);
    return mPane->PointIsInFrame(port.h, port.v);
}

// Counts the views around the pane: one with three enclosing views has depth 3 and wins over one
// with two.
SInt32 LDragAndDrop::GetDropAreaDepth() const {
    SInt32 depth = 0;
    for (LView* super = mPane != nullptr ? mPane->GetSuperView() : nullptr; super != nullptr;
         super = super->GetSuperView()) {
        ++depth;
    }
    return depth;
}

// Serves for both showing and removing, as the same XOR frame drawn twice restores the pixels.
void LDragAndDrop::DrawHilite() {
    if (mPane == nullptr || !mPane->FocusDraw()) {
        return;
    }
    Rect frame;
    mPane->CalcLocalFrameRect(frame);
    StColorPenState keep;
    // Sets a known pen and colours first, so both drawings come out alike whatever the port held.
    StColorPenState::Normalize();
    PenSize(2, 2);
    PenMode(patXor);
    FrameRect(&frame);
    if (LWindow* window = mPane->GetContainingWindow()) {
        // The source's drag loop is still running, so the frame is pushed to the screen at once.
        QDFlushPortBuffer(window->GetMacPort(), nullptr);
    }
}

void LDragAndDrop::HiliteDropArea(DragReference) { DrawHilite(); }

void LDragAndDrop::UnhiliteDropArea(DragReference) { DrawHilite(); }
