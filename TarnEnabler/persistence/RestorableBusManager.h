// What the restorer asks of the enabler's own bus-manager class beyond VelmorTarn::ITarnBusManager: taking over
// the device order of the configuration it has just restored, so that the next save writes the devices in the
// same order. A bus manager of any other class is restored without an order.
#pragma once

class DeviceOrder;

class RestorableBusManager {
public:
    virtual ~RestorableBusManager() = default;
    // Takes ownership of the order and deletes the one held before.
    virtual void setDeviceOrder(DeviceOrder* order) = 0;
};
