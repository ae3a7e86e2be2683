// One bus read from a configuration document: its nickname, its metadata and its devices in document order.
#pragma once

#include <string>
#include <vector>

#include <QDomElement>

#include "DOMHelper.h"
#include "TarnConfigurationRead.h"
#include "TarnReadBase.h"

class ElementIndex;
class TarnDeviceRead;

class TarnBusManagerRead : public DOMHelper, public TarnReadBase {
public:
    TarnBusManagerRead() = default;
    ~TarnBusManagerRead() override;

    void populate(const QDomElement& bus, QDomElement& hals, TarnPlugMap& map,
                  const ElementIndex* transporters = nullptr);
    // Appends the devices.
    void getDevices(std::vector<TarnDeviceRead*>& devices);
    void addDevice(TarnDeviceRead* device);

    std::string m_nickname;
    std::vector<TarnDeviceRead*> m_devices;  // owned
};
