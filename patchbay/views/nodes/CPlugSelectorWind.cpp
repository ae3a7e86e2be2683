#include "CPlugSelectorWind.h"

void CSelectorTable::ClickSelf(const SMouseDownEvent& event) { CPaneTable::ClickSelf(event); }
void CSelectorTable::HiliteCellActively(const STableCell& cell, bool hilite) { CPaneTable::HiliteCellActively(cell, hilite); }
void CSelectorTable::HiliteSelection(bool active, bool hilite) { CPaneTable::HiliteSelection(active, hilite); }

void CPlugSelectorWind::SetNode(CTarnBaseNode* node, bool input) {
    mNode = node;
    mInput = input;
}
bool CPlugSelectorWind::CreatePlugSelectList(void*, std::vector<CConnection*>*) { return mNode != nullptr; }
void CPlugSelectorWind::SetPosition(const CPoint&) {}
void CPlugSelectorWind::SetShowHide(bool) {}
void CPlugSelectorWind::SetSelectorMode(bool) {}
void CPlugSelectorWind::ResetConnectPlug() { mPlugClicked = false; }
void CPlugSelectorWind::RemovePlugSelectList() {}
void CPlugSelectorWind::RefreshList(std::vector<CConnection*>*) {}
void CPlugSelectorWind::RefreshBackColor() {}
COLORREF CPlugSelectorWind::GetBackColor() { return {}; }
UInt32 CPlugSelectorWind::GetPlugNum() { return 0; }
CTarnBasePlug* CPlugSelectorWind::GetBasePlug(UInt32) { return nullptr; }
bool CPlugSelectorWind::IsConnected(short, std::vector<CConnection*>*) { return false; }
short CPlugSelectorWind::GetClickedPlugNum() { return -1; }
bool CPlugSelectorWind::GetSelectedPlugList(std::vector<CTarnBasePlug*>&, UInt32, UInt32*) { return false; }
bool CPlugSelectorWind::GetSelectedPlugList(std::vector<CTarnBasePlug*>&, UInt32*) { return false; }
bool CPlugSelectorWind::ObeyCommand(CommandT command, void* param) { return LWindow::ObeyCommand(command, param); }
void CPlugSelectorWind::DoSetBounds(const Rect& bounds) { LWindow::DoSetBounds(bounds); }
void CPlugSelectorWind::ListenToMessage(MessageT, void*) {}
CSelectorTable* CPlugSelectorWind::GetTable() { return dynamic_cast<CSelectorTable*>(FindPaneByID(1)); }
