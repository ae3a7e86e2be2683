// The Devices menu, as far as the bus container relies on it: which device items are connected, in the order
// they were connected. The container walks that order when it changes the sample rate or the clock master.
#pragma once

#include <vector>

#include <QObject>

class ConnectionMenuDeviceListItem;

class ConnectionMenu : public QObject {
    Q_OBJECT

public:
    ConnectionMenu() = default;
    ~ConnectionMenu() override = default;

    // Appends the connected items, first connected first.
    virtual void getConnectionOrder(std::vector<ConnectionMenuDeviceListItem*>& items) = 0;
};
