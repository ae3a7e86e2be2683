/*
 * Holds one Drag Manager drag from its creation to its disposal. The constructor makes the drag
 * and an empty region, AddFlavor and AddRectDragItem fill them, and DoDrag gives both to TrackDrag
 * with the event that began the drag. Items therefore have to be added before DoDrag.
 */
#include "LDragTask.h"

#include "LException.h"
#include "QDRects.h"
#include "QDRegions.h"

LDragTask::LDragTask(const EventRecord& event) : mEventRecord(event) {
    const OSErr err = NewDrag(&mDragRef);
    if (err != noErr) {
        throw LException(err);
    }
    mDragRegion = NewRgn();
}

LDragTask::LDragTask(const EventRecord& event, const Rect& itemRect, ItemReference item, FlavorType type,
                     const void* data, Size size, FlavorFlags flags)
    : LDragTask(event) {
    // The delegated constructor has finished by now, so if AddFlavor throws, the destructor still
    // runs and disposes of the drag and its region.
    AddFlavor(item, type, data, size, flags);
    AddRectDragItem(item, itemRect);
}

LDragTask::~LDragTask() {
    DisposeRgn(mDragRegion);
    DisposeDrag(mDragRef);
}

void LDragTask::AddFlavor(ItemReference item, FlavorType type, const void* data, Size size, FlavorFlags flags,
                          bool) {
    const OSErr err = AddDragItemFlavor(mDragRef, item, type, data, size, flags);
    if (err != noErr) {
        throw LException(err);
    }
}

void LDragTask::AddRectDragItem(ItemReference item, const Rect& itemRect) {
    SetDragItemBounds(mDragRef, item, &itemRect);
    // The outline of the rectangle joins the drag region.
    RgnHandle outer = NewRgn();
    RgnHandle inner = NewRgn();
    RectRgn(outer, &itemRect);
    Rect insetRect = itemRect;
    InsetRect(&insetRect, 1, 1);
    RectRgn(inner, &insetRect);
    // Taking the inset rectangle away leaves a one-pixel frame: 10 by 10 less 8 by 8 is 36 pixels.
    // The union then adds it to the outlines of earlier items.
    DiffRgn(outer, inner, outer);
    UnionRgn(mDragRegion, outer, mDragRegion);
    DisposeRgn(inner);
    DisposeRgn(outer);
}

void LDragTask::MakeDragRegion(DragReference, RgnHandle) {}

OSErr LDragTask::DoDrag() {
    // A subclass can change the region here, after all items have been added.
    MakeDragRegion(mDragRef, mDragRegion);
    return TrackDrag(mDragRef, &mEventRecord, mDragRegion);
}
