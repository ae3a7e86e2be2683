#include "CTarnPCPlug.h"

#include "CTarnPCDevice.h"

void CTarnPCPlug::plugConnectionListEmpty() {
    // Only the computer's own device makes streams on demand; a plug on any other device has nothing to undo.
    auto* computer = dynamic_cast<CTarnPCDevice*>(m_parentDevice);
    if (computer == nullptr) return;
    switch (m_plugType) {
        case VelmorTarn::kPlugTypeAudio:
        case VelmorTarn::kPlugTypeMIDI:
        case VelmorTarn::kPlugTypeWordClock: break;
        default: return;
    }
    computer->deleteDynamicPlug(m_isDst, m_isochID, m_plugType, m_seqID, m_plugID);
}
