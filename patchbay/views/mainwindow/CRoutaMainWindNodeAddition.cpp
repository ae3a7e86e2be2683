// Adding nodes to the model without a dialog: a record the caller filled, and the computer's own
// streaming-driver node that a new document starts with.
#include "CNodeManager.h"
#include "CRoutaMainWind.h"
#include "TarnBundleTables.h"
#include "TarnStreamNodeRecord.h"

void CRoutaMainWind::NodeAddition(SNodeAdditionParam* params) {
    if (m_pAppMgr == nullptr || params == nullptr) return;
    m_pAppMgr->NodeAddition(params);
    m_pAppMgr->SetPropatylistData(true, true);
    Reload();
}

void CRoutaMainWind::StreamNodeAddition() {
    TarnBundleTable table("Device");
    if (!table.Loaded()) return;
    // Nothing the views broadcast meanwhile concerns a node that is not there yet.
    StopListening();
    const COLORREF colour = m_pNodeManager != nullptr ? m_pNodeManager->GetNewColor(true) : COLORREF{};
    SNodeAdditionParam record = TarnStreamNodeRecord(table.Array(), colour);
    StartListening();
    NodeAddition(&record);
}
