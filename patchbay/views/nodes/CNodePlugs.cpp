#include "CConnection.h"
#include "CNodeView.h"

void CNodeView::CreateNodePlug(std::vector<CConnection*>*) {}
bool CNodeView::IsGroupConnected(CTarnBaseNode*, bool, short& first, short& last, short, std::vector<CConnection*>*) {
    first = 100;
    last = 0;
    return false;
}
bool CNodeView::IsConnected(CTarnBaseNode*, short, bool, std::vector<CConnection*>*) { return false; }
ResIDT CNodeView::GetPlugResID(ENodeAreaType, bool, bool) { return 0; }
ResIDT CNodeView::GetGPaneResID(ENodeAreaType, bool) { return 0; }
SInt16 CNodeView::GetPlugMode(std::vector<CConnection*>* cables, bool, CTarnBasePlug*) {
    return cables == nullptr ? kPlugModeNoCables : kPlugModeFree;
}
SInt16 CNodeView::GetWClkPlugMode(std::vector<CConnection*>*, bool, CTarnWClkPlug*) { return kPlugModeFree; }
