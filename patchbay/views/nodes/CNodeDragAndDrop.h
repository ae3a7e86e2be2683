// Dragging node boxes: the drag source that carries the dragged node's record, and the receiver that stands on
// a drop zone of a panel or on the body of a disabled node box. Drags never leave the program, so the record
// travels as its address.
#pragma once

#include <vector>

#include "LBroadcaster.h"
#include "LDragTask.h"
#include "LDropArea.h"
#include "LPeriodical.h"
#include "strNodeInfo.h"

class CTarnAudioNode;
class CTarnBaseNode;
class CTarnMIDINode;

// The flavour of a dragged node: the address of its record, readable by this program only.
inline constexpr FlavorType kNodeFlavor = 0x424E6F64;  // 'BNod'

// What a receiver broadcasts after a drop.
struct SNodeDropParam {
    CTarnBaseNode* node = nullptr;
    UInt32 slot = 0;
};

class CNodeDragger : public LDragTask {
public:
    explicit CNodeDragger(const EventRecord& event) : LDragTask(event) {}
    // Adds the record's address to the current item; bounds (global), when given, becomes item 1's rectangle.
    void AddBaseNode(strNodeInfo* record, const Rect* bounds);

private:
    ItemReference mItemRef = 1;
};

class CNodeDragAndDrop : public LDragAndDrop, public LBroadcaster, public LPeriodical {
public:
    CNodeDragAndDrop(WindowPtr window, LPane* pane, MessageT message);
    ~CNodeDragAndDrop() override;

    void HiliteDropArea(DragReference drag) override;
    void UnhiliteDropArea(DragReference drag) override;
    bool ItemIsAcceptable(DragReference drag, ItemReference item) override;
    void DoDragReceive(DragReference drag) override;
    void SpendTime(const EventRecord& event) override;

    void SetRefusalNode(CTarnBaseNode* node) { mRefusals->push_back(node); }
    std::vector<CTarnBaseNode*>* GetRefusalNode() const { return mRefusals; }
    void RemoveRefusalNode(CTarnBaseNode* node);

    // The record of the first 'BNod' flavour of drag item index; false when there is none.
    static bool GetBaseNode(DragReference drag, UInt16 index, strNodeInfo** record);
    static bool IsNoConnection(CTarnBaseNode* node);
    static bool IsNoAudioConnection(CTarnAudioNode* node);
    static bool IsNoMIDIConnection(CTarnMIDINode* node);

    UInt32 mSlot = 0;
    MessageT mMessage = 0;
    CTarnBaseNode* mTargetNode = nullptr;
    CTarnBaseNode* mDroppedNode = nullptr;
    ENodeAreaType mArea = 4;
    MessageT mHiliteMessage = 0;
    MessageT mUnhiliteMessage = 0;

private:
    void ShowHilite(MessageT nodeMessage);

    std::vector<CTarnBaseNode*>* mRefusals;
};
