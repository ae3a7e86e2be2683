// A plug of a device driven by a transporter plug-in.
#pragma once

#include "CTarnPlug.h"

class CTarnTransporterPlug : public CTarnPlug {
public:
    // The stream id comes before the plug type here.
    CTarnTransporterPlug(CTarnDevice* device, bool isDst, UInt32 isochID, UInt32 plugType, UInt32 seqID,
                         UInt32 subSeqID, UInt32 logicalNumber, UInt32 dataType);

    // Fails with 1014 once the device has lost its transporter.
    std::string getPlugName() override;
    OSStatus setPlugName(const std::string& name) override;
};
