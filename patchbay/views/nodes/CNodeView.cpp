#include "CNodeView.h"

#include "CConnection.h"
#include "CNodeDragAndDrop.h"
#include "LFocusBox.h"
#include "TarnBaseNode.h"

CNodeView::CNodeView(LStream* stream) : LView(stream) {}

CNodeView::~CNodeView() { delete mDropReceiver; }

void CNodeView::FinishCreateSelf() {}
void CNodeView::ListenToMessage(MessageT, void*) {}
void CNodeView::FindCommandStatus(CommandT command, bool& enabled, bool& usesMark, UInt16& mark, Str255 name) {
    LCommander::FindCommandStatus(command, enabled, usesMark, mark, name);
}
bool CNodeView::ObeyCommand(CommandT command, void* param) { return LCommander::ObeyCommand(command, param); }
void CNodeView::SetNode(const strNodeInfo& record, std::vector<CConnection*>*) {
    mNodeInfo = record;
    mNode = record.node;
}
void CNodeView::RefreshNode() {}
void CNodeView::RefreshError() {}
void CNodeView::SetPosition(const CPoint& p, bool refresh) {
    SPoint32 superFrame = {0, 0};
    SPoint32 scroll = {0, 0};
    if (mSuperView != nullptr) {
        mSuperView->GetFrameLocation(superFrame);
        mSuperView->GetScrollPosition(scroll);
    }
    SPoint32 own;
    GetFrameLocation(own);
    // In 16-bit arithmetic, as QuickDraw coordinates are.
    const auto dh = static_cast<SInt16>(superFrame.h - own.h - scroll.h + p.x);
    const auto dv = static_cast<SInt16>(superFrame.v - own.v - scroll.v + p.y);
    MoveBy(dh, dv, refresh);
}
CPoint CNodeView::GetSelectorPosition(bool) { return {}; }
bool CNodeView::IsDisableNode() { return mNode != nullptr && mNode->IsDisableNode(); }
bool CNodeView::SetReplaceStatus() { return mReplaceStatus = !mReplaceStatus; }
bool CNodeView::IsErrorNode() { return mNode != nullptr && mNode->IsErrorNode() != 0; }
std::uint64_t CNodeView::GetGuid() { return mNode != nullptr ? mNode->GetGuid() : kTarnUnsetID; }
ResIDT CNodeView::GetErrorPict() { return GetStatus() == 0 ? 679 : 678; }
std::uint32_t CNodeView::GetStatus() { return mNode != nullptr ? mNode->GetStatus() : 0; }
std::uint32_t CNodeView::GetElementType() { return 0; }
bool CNodeView::IsGrayoutNode() { return mNode != nullptr && mNode->IsGrayoutNode(); }
bool CNodeView::AllowBeTarget(LCommander*) { return mNodeInfo.area != 4; }
void CNodeView::BeTarget() {}
void CNodeView::DontBeTarget() {}
void CNodeView::PopupDeleteNode(SMouseDownEvent&) {}
COLORREF CNodeView::GetBackColor() { return mNode != nullptr ? mNode->GetBackColor() : COLORREF{}; }
std::uint32_t CNodeView::GetNodeIcon() { return mNode != nullptr ? mNode->GetNodeIcon() : 0; }
const char* CNodeView::GetModuleName() { return mNode != nullptr ? mNode->GetModuleName() : nullptr; }
const char* CNodeView::GetNickname() { return mNode != nullptr ? mNode->GetNickname() : nullptr; }
void CNodeView::Click(SMouseDownEvent& event) { LView::Click(event); }
void CNodeView::Draw(RgnHandle updateRegion) { LView::Draw(updateRegion); }
bool CNodeView::SaveSheetOpen() const { return false; }
