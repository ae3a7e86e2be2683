// The receiving side of a drag. A drop area belongs to a window; while a drag passes over it, the area is asked
// whether it takes every item (ItemIsAcceptable) and, when it does, highlighted; a release over an acceptable
// area calls DoDragReceive, which by default hands each item to ReceiveDragItem. All of this happens inside the
// source's DoDrag. LDragAndDrop is a drop area on a pane: the pane's frame is the area, and its default highlight
// is a two-pixel frame inside the pane drawn in XOR (drawn again to remove it).
#pragma once

#include "Drag.h"

class LPane;

class LDropArea {
public:
    explicit LDropArea(WindowPtr macWindow);
    LDropArea(const LDropArea&) = delete;
    LDropArea& operator=(const LDropArea&) = delete;
    virtual ~LDropArea();

    // The Drag Manager is always there.
    static bool DragAndDropIsPresent() { return true; }

    WindowPtr GetMacWindow() const { return mMacWindow; }
    virtual bool PointInDropArea(Point globalPoint) = 0;
    // Of two areas under the mouse the deeper one (a pane inside another) takes the drag.
    virtual SInt32 GetDropAreaDepth() const { return 0; }

    virtual bool DragIsAcceptable(DragReference drag);
    virtual bool ItemIsAcceptable(DragReference drag, ItemReference item);
    virtual void EnterDropArea(DragReference drag, bool dragHasLeftSender);
    virtual void LeaveDropArea(DragReference drag);
    virtual void InsideDropArea(DragReference drag);
    virtual void HiliteDropArea(DragReference drag);
    virtual void UnhiliteDropArea(DragReference drag);
    virtual void DoDragReceive(DragReference drag);
    virtual void ReceiveDragItem(DragReference drag, DragAttributes attributes, ItemReference item,
                                 Rect& itemBounds);

    bool IsHilited() const { return mIsHilited; }

protected:
    WindowPtr mMacWindow;
    bool mCanAcceptCurrentDrag = false;
    bool mIsHilited = false;
};

class LDragAndDrop : public LDropArea {
public:
    LDragAndDrop(WindowPtr macWindow, LPane* pane);

    LPane* GetPane() const { return mPane; }
    bool PointInDropArea(Point globalPoint) override;
    SInt32 GetDropAreaDepth() const override;
    void HiliteDropArea(DragReference drag) override;
    void UnhiliteDropArea(DragReference drag) override;

protected:
    void DrawHilite();

    LPane* mPane;
};
