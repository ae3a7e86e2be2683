// The source side of a drag: made from the press that starts it, given items with flavours (AddFlavor) and
// rectangles (AddRectDragItem), then DoDrag follows the mouse until the release. Receivers hear of the drag during
// DoDrag; DoDrag answers noErr when one took the drop, userCanceledErr when none did.
#pragma once

#include "Drag.h"

class LDragTask {
public:
    explicit LDragTask(const EventRecord& event);
    // One item at once: its rectangle (global coordinates) and one flavour.
    LDragTask(const EventRecord& event, const Rect& itemRect, ItemReference item, FlavorType type, const void* data,
              Size size, FlavorFlags flags);
    LDragTask(const LDragTask&) = delete;
    LDragTask& operator=(const LDragTask&) = delete;
    virtual ~LDragTask();

    virtual void AddFlavor(ItemReference item, FlavorType type, const void* data, Size size, FlavorFlags flags = 0,
                           bool checkIfPromised = false);
    // The item's rectangle in global coordinates; its outline is what follows the mouse.
    virtual void AddRectDragItem(ItemReference item, const Rect& itemRect);
    virtual OSErr DoDrag();

    DragReference GetDragReference() const { return mDragRef; }
    const EventRecord& GetEventRecord() const { return mEventRecord; }

protected:
    virtual void MakeDragRegion(DragReference drag, RgnHandle dragRegion);

    DragReference mDragRef = nullptr;
    EventRecord mEventRecord;
    RgnHandle mDragRegion = nullptr;
};
