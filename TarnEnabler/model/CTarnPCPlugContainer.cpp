/*
 * Limits automatic plug creation to the input clock container and makes each plug, created there
 * or on demand, a CTarnPCPlug filed under its plug id.
 */
#include "CTarnPCPlugContainer.h"

#include "CTarnPCPlug.h"

void CTarnPCPlugContainer::CreatePlugs() {
    if (m_isDst && m_plugType == VelmorTarn::kPlugTypeWordClock) InternalCreatePlugs();
}

void CTarnPCPlugContainer::DisposePlugs(bool defer) { InternalDisposePlugs(defer); }

void CTarnPCPlugContainer::DisposePlugs() { InternalDisposePlugs(); }

void CTarnPCPlugContainer::UpdatePlugs() {}

CTarnPlug* CTarnPCPlugContainer::CreatePlug(UInt32 isochID, UInt32 seqID, UInt32 subSeqID, UInt32 logicalNumber,
                                            UInt32 dataType) {
    CTarnPlug* plug = nullptr;
    try {
        plug = new CTarnPCPlug(m_device, m_isDst, m_plugType, isochID, seqID, subSeqID, logicalNumber, dataType);
    } catch (...) {
        // Raises ETarnParamError whatever was thrown, so filePlug below does not receive null.
        failCreatePlug("CTarnPCPlugContainer");
    }
    return filePlug(plug);
}
