// What the restorer asks of the enabler's own bus-manager class beyond VelmorTarn::ITarnBusManager: giving every
// device the bus's speed before the restore starts any stream, and taking over the device order of the
// configuration it has just restored, so that the next save writes the devices in the same order. A bus manager
// of any other class is restored without either.
#pragma once

class DeviceOrder;

class RestorableBusManager {
public:
    virtual ~RestorableBusManager() = default;
    // Sets the bus speed on every device, whatever speed each came up with or was last told.
    virtual void giveBusSpeedToEveryDevice() = 0;
    // Takes ownership of the order and deletes the one held before.
    virtual void setDeviceOrder(DeviceOrder* order) = 0;
};
