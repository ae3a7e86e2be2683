// Node and plug attributes and the node-addition command. Each handler is its own step; until it is written it
// does nothing, and the command still counts as handled.
#include "CRoutaMainWind.h"

void CRoutaMainWind::DoAudioAttrDlog(CTarnBaseNode*) {}
void CRoutaMainWind::DoMIDIAttrDlog(CTarnBaseNode*) {}
void CRoutaMainWind::DoOutputPlugAttrDlog(CTarnBasePlug*, bool) {}
void CRoutaMainWind::DoInputPlugAttrDlog(CTarnBasePlug*, bool) {}
void CRoutaMainWind::ChangeNodeAttribute(SChangeNodeAttrParam*) {}
void CRoutaMainWind::ChangePlugAttribute(SChangePlugAttrParam*) {}
bool CRoutaMainWind::SetNumOfOutPlug(CTarnAudioNode*, UInt32, UInt32) { return false; }
bool CRoutaMainWind::SetSampleRate(CTarnAudioNode*, UInt32) { return false; }
bool CRoutaMainWind::CheckSetSampleRate(CTarnAudioNode*, UInt32) { return false; }
void CRoutaMainWind::NodeAdditionCmd() {}
