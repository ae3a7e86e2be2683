// What the configuration writer asks of the enabler's own bus-manager class beyond VelmorTarn::ITarnBusManager:
// the device order of the last restored configuration and the bus generation. A bus manager of any other
// class is written in its device-list order with generation 0.
#pragma once

#include "MacTypes.h"

class DeviceOrder;

class WritableBusManager {
public:
    virtual ~WritableBusManager() = default;
    // The order that the last restore left, or null; the bus manager keeps it.
    virtual DeviceOrder* getDeviceOrder() = 0;
    // The generation of the bus as the connection-manager device sees it (C1394Bus::GetBusGeneration).
    virtual OSStatus getBusGeneration(UInt32* generation) = 0;
};
