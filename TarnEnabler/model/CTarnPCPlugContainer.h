// The plug containers of the computer's own device. The computer's plugs are dynamic: each is made when a
// stream is created for a connection and removed with it. Only the input clock container has a plug from the
// start, the computer's one clock input.
#pragma once

#include "CTarnPlugContainer.h"

class CTarnPCPlugContainer : public CTarnPlugContainer {
public:
    using CTarnPlugContainer::CTarnPlugContainer;

    void CreatePlugs() override;
    void DisposePlugs(bool defer) override;
    void DisposePlugs() override;
    // Nothing to follow: the computer's plugs change only when dynamic plugs are added or removed.
    void UpdatePlugs() override;
    // Also how the computer's device adds a dynamic plug.
    CTarnPlug* CreatePlug(UInt32 isochID, UInt32 seqID, UInt32 subSeqID, UInt32 logicalNumber,
                          UInt32 dataType) override;
};
