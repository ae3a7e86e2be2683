/*
 * Passes construction and naming on to the base plug, with a check of the transporter before the
 * name is read.
 */
#include "CTarnTransporterPlug.h"

CTarnTransporterPlug::CTarnTransporterPlug(CTarnDevice* device, bool isDst, UInt32 isochID, UInt32 plugType,
                                           UInt32 seqID, UInt32 subSeqID, UInt32 logicalNumber, UInt32 dataType)
    : CTarnPlug(device, isDst, plugType, isochID, seqID, subSeqID, logicalNumber, dataType) {}

std::string CTarnTransporterPlug::getPlugName() {
    // The result is dropped: the call is made only so that it can throw.
    transporter();
    return CTarnPlug::getPlugName();
}

OSStatus CTarnTransporterPlug::setPlugName(const std::string& name) { return CTarnPlug::setPlugName(name); }
