#include "CNodeDragAndDrop.h"

#include <algorithm>
#include <typeinfo>

#include "CNodeAdapter.h"
#include "CNodeManager.h"
#include "LPane.h"
#include "QDPen.h"
#include "QDRects.h"
#include "QDShapes.h"
#include "TarnAudioNode.h"
#include "TarnMIDINode.h"
#include "UDrawingState.h"

namespace {

// A word-clock box's node stands for its device's audio node.
CTarnBaseNode* DeviceNode(CTarnBaseNode* node) {
    if (auto* adapter = dynamic_cast<CNodeAdapter*>(node)) return adapter->GetAudioNode();
    return node;
}

template <class Plug>
bool Unconnected(const Plug* plug) {
    return plug == nullptr || plug->GetNumberOfConnection() == 0;
}

}  // namespace

void CNodeDragger::AddBaseNode(strNodeInfo* record, const Rect* bounds) {
    // The record's address is what travels; the flavour is only ever read inside this program.
    AddFlavor(mItemRef, kNodeFlavor, &record, sizeof(record), flavorSenderOnly);
    ++mItemRef;
    if (bounds != nullptr) AddRectDragItem(1, *bounds);
}

CNodeDragAndDrop::CNodeDragAndDrop(WindowPtr window, LPane* pane, MessageT message)
    : LDragAndDrop(window, pane), mMessage(message), mRefusals(new std::vector<CTarnBaseNode*>) {}

CNodeDragAndDrop::~CNodeDragAndDrop() { delete mRefusals; }

void CNodeDragAndDrop::RemoveRefusalNode(CTarnBaseNode* node) {
    auto it = std::find(mRefusals->begin(), mRefusals->end(), node);
    if (it != mRefusals->end()) mRefusals->erase(it);
}

bool CNodeDragAndDrop::GetBaseNode(DragReference drag, UInt16 index, strNodeInfo** record) {
    ItemReference item = 0;
    UInt16 count = 0;
    if (GetDragItemReferenceNumber(drag, index, &item) != noErr || CountDragItemFlavors(drag, item, &count) != noErr) {
        return false;
    }
    for (UInt16 i = 1; i <= count; ++i) {
        FlavorType type = 0;
        Size size = 0;
        if (GetFlavorType(drag, item, i, &type) != noErr || type != kNodeFlavor) continue;
        // The record's address, as wide as a pointer of this program.
        if (GetFlavorDataSize(drag, item, type, &size) != noErr || size != static_cast<Size>(sizeof(strNodeInfo*))) {
            continue;
        }
        strNodeInfo* address = nullptr;
        if (GetFlavorData(drag, item, type, &address, &size, 0) != noErr || address == nullptr) continue;
        *record = address;
        return true;
    }
    return false;
}

bool CNodeDragAndDrop::ItemIsAcceptable(DragReference drag, ItemReference item) {
    try {
        UInt16 count = 0;
        if (CountDragItemFlavors(drag, item, &count) != noErr) return false;
        for (UInt16 i = 1; i <= count; ++i) {
            FlavorType type = 0;
            strNodeInfo* record = nullptr;
            if (GetFlavorType(drag, item, i, &type) != noErr) return false;
            if (type != kNodeFlavor || !GetBaseNode(drag, 1, &record)) continue;
            if (mTargetNode == nullptr) {
                // A zone between nodes takes any node it does not refuse; an empty strip only nodes of other areas.
                if (std::find(mRefusals->begin(), mRefusals->end(), record->node) != mRefusals->end()) return false;
                if (mArea != record->area || mArea == 4) return true;
                continue;
            }
            // A disabled node takes a live node of its own model that has no connection left on either side.
            CTarnBaseNode* target = DeviceNode(mTargetNode);
            CTarnBaseNode* dropped = DeviceNode(record->node);
            if (mTargetNode != record->node && target != nullptr && dropped != nullptr &&
                target->GetNodeID() == dropped->GetNodeID() && IsNoConnection(dropped)) {
                return true;
            }
        }
        return false;
    } catch (...) {
        return false;
    }
}

bool CNodeDragAndDrop::IsNoConnection(CTarnBaseNode* node) {
    if (node == nullptr) return false;
    if (typeid(*node) == typeid(CTarnAudioNode)) {
        return IsNoAudioConnection(static_cast<CTarnAudioNode*>(node)) &&
               IsNoMIDIConnection(dynamic_cast<CTarnMIDINode*>(CNodeManager::FindSameNode(node)));
    }
    if (typeid(*node) == typeid(CTarnMIDINode)) {
        return IsNoMIDIConnection(static_cast<CTarnMIDINode*>(node)) &&
               IsNoAudioConnection(dynamic_cast<CTarnAudioNode*>(CNodeManager::FindSameNode(node)));
    }
    return false;
}

// A missing side (no such node) has no plugs, so nothing connected.
bool CNodeDragAndDrop::IsNoAudioConnection(CTarnAudioNode* node) {
    if (node == nullptr) return true;
    for (std::uint32_t i = 0; i < node->GetInPlugNum(); ++i) {
        if (!Unconnected(node->GetAudioIn(i))) return false;
    }
    for (std::uint32_t i = 0; i < node->GetOutPlugNum(); ++i) {
        if (!Unconnected(node->GetAudioOut(i))) return false;
    }
    const CTarnWClkNode* clock = node->GetWClkNode();
    for (std::uint32_t i = 0; i < clock->GetInPlugNum(); ++i) {
        if (!Unconnected(clock->GetWClkIn(i))) return false;
    }
    for (std::uint32_t i = 0; i < clock->GetOutPlugNum(); ++i) {
        if (!Unconnected(clock->GetWClkOut(i))) return false;
    }
    return true;
}

bool CNodeDragAndDrop::IsNoMIDIConnection(CTarnMIDINode* node) {
    if (node == nullptr) return true;
    for (std::uint32_t i = 0; i < node->GetInPlugNum(); ++i) {
        if (!Unconnected(node->GetMIDIIn(i))) return false;
    }
    for (std::uint32_t i = 0; i < node->GetOutPlugNum(); ++i) {
        if (!Unconnected(node->GetMIDIOut(i))) return false;
    }
    return true;
}

void CNodeDragAndDrop::HiliteDropArea(DragReference) { ShowHilite(mHiliteMessage); }

void CNodeDragAndDrop::UnhiliteDropArea(DragReference) { ShowHilite(mUnhiliteMessage); }

void CNodeDragAndDrop::ShowHilite(MessageT nodeMessage) {
    StColorPenState keep;
    if (mTargetNode != nullptr) {
        // The node box draws its own highlight.
        BroadcastMessage(nodeMessage, mTargetNode);
        return;
    }
    // A zone: an XOR frame inside the pane; drawing it a second time takes it away again.
    if (mPane == nullptr || !mPane->FocusDraw()) return;
    Rect frame;
    mPane->CalcLocalFrameRect(frame);
    InsetRect(&frame, 2, 2);
    PenNormal();
    PenSize(2, 2);
    PenMode(patXor);
    FrameRect(&frame);
}

void CNodeDragAndDrop::DoDragReceive(DragReference drag) {
    strNodeInfo* record = nullptr;
    if (!GetBaseNode(drag, 1, &record)) return;
    mDroppedNode = record->node;
    // The listener rebuilds views, so it hears of the drop only after the drag (and the source's click) ended.
    StartRepeating();
}

void CNodeDragAndDrop::SpendTime(const EventRecord&) {
    StopRepeating();
    SNodeDropParam param{mDroppedNode, mSlot};
    BroadcastMessage(mMessage, &param);
}
