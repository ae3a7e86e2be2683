// One device's entry of the Devices menu, as far as the bus container relies on it: connecting the device to the
// computer and disconnecting it. Each item reports its own failures in a warning window.
#pragma once

#include <QObject>

class ConnectionMenuDeviceListItem : public QObject {
    Q_OBJECT

public:
    ConnectionMenuDeviceListItem() = default;
    ~ConnectionMenuDeviceListItem() override = default;

public slots:
    virtual void connectDevice() = 0;
    virtual void disconnectDevice() = 0;
};
