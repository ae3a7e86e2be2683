// Connection, word-clock and node commands. Each handler is its own step; until it is written it does nothing,
// and the command still counts as handled.
#include "CRoutaMainWind.h"

void CRoutaMainWind::Connect(SConnectParams*) {}
void CRoutaMainWind::Disconnect(SDisconnectParams*, bool) {}
void CRoutaMainWind::DisposeNode(SDisposeNodeParam*) {}
void CRoutaMainWind::ReplaceNode(SReplaceNodeParam*) {}
void CRoutaMainWind::MoveNode(SMoveNodeParam*) {}
void CRoutaMainWind::IdentifyNode(SIdentifyNodeParam*) {}
void CRoutaMainWind::SetWordClockMaster(SSetWordClockMasterParam*) {}
void CRoutaMainWind::SetWordClockMasterSimple(SSetWordClockMasterParam*) {}
void CRoutaMainWind::WCConnect(SWCConnectionParam*) {}
void CRoutaMainWind::WCDisconnect(SWCDisconnectParam*) {}
void CRoutaMainWind::SetOneMaster(SSetOneMasterParam*) {}
void CRoutaMainWind::DispNodeError(CTarnBaseNode*) {}
