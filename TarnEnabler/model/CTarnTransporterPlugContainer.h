// The plug container of a device driven by a transporter plug-in: its plugs are CTarnTransporterPlugs.
#pragma once

#include "CTarnPlugContainer.h"

class CTarnTransporterPlugContainer : public CTarnPlugContainer {
public:
    using CTarnPlugContainer::CTarnPlugContainer;

    CTarnPlug* CreatePlug(UInt32 isochID, UInt32 seqID, UInt32 subSeqID, UInt32 logicalNumber,
                          UInt32 dataType) override;
};
