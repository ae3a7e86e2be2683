/*
 * Makes a plug for one stream and hands it to the base class for filing.
 */
#include "CTarnTransporterPlugContainer.h"

#include "CTarnTransporterPlug.h"

CTarnPlug* CTarnTransporterPlugContainer::CreatePlug(UInt32 isochID, UInt32 seqID, UInt32 subSeqID,
                                                     UInt32 logicalNumber, UInt32 dataType) {
    CTarnPlug* plug = nullptr;
    try {
        plug = new CTarnTransporterPlug(m_device, m_isDst, isochID, m_plugType, seqID, subSeqID, logicalNumber,
                                        dataType);
    } catch (...) {
        // The assignment never happened, so plug is still null here and filePlug would get null if
        // this call returned.
        failCreatePlug("CTarnTransporterPlugContainer");
    }
    return filePlug(plug);
}
