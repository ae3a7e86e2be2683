#include "CNodeDragAndDrop.h"

#include <algorithm>

void CNodeDragger::AddBaseNode(strNodeInfo*, const Rect*) {}

CNodeDragAndDrop::CNodeDragAndDrop(WindowPtr window, LPane* pane, MessageT message)
    : LDragAndDrop(window, pane), mMessage(message), mRefusals(new std::vector<CTarnBaseNode*>) {}
CNodeDragAndDrop::~CNodeDragAndDrop() { delete mRefusals; }
void CNodeDragAndDrop::HiliteDropArea(DragReference) {}
void CNodeDragAndDrop::UnhiliteDropArea(DragReference) {}
bool CNodeDragAndDrop::ItemIsAcceptable(DragReference, ItemReference) { return false; }
void CNodeDragAndDrop::DoDragReceive(DragReference) {}
void CNodeDragAndDrop::SpendTime(const EventRecord&) {}
void CNodeDragAndDrop::RemoveRefusalNode(CTarnBaseNode* node) {
    auto it = std::find(mRefusals->begin(), mRefusals->end(), node);
    if (it != mRefusals->end()) mRefusals->erase(it);
}
bool CNodeDragAndDrop::GetBaseNode(DragReference, UInt16, strNodeInfo**) { return false; }
bool CNodeDragAndDrop::IsNoConnection(CTarnBaseNode*) { return false; }
bool CNodeDragAndDrop::IsNoAudioConnection(CTarnAudioNode*) { return false; }
bool CNodeDragAndDrop::IsNoMIDIConnection(CTarnMIDINode*) { return false; }
