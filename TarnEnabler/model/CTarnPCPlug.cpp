#include "CTarnPCPlug.h"

#include "CTarnDevice.h"

void CTarnPCPlug::plugConnectionListEmpty() {
    // Computer plugs are made only by the computer's device, the one streaming-driver device of a bus.
    if (m_parentDevice == nullptr || !m_parentDevice->isStreamingDriver()) return;
    switch (m_plugType) {
        case VelmorTarn::kPlugTypeAudio:
        case VelmorTarn::kPlugTypeMIDI:
        case VelmorTarn::kPlugTypeWordClock: break;
        default: return;
    }
    m_parentDevice->deleteDynamicPlug(m_isDst, m_isochID, m_plugType, m_seqID, m_plugID);
}
