// The buses of a configuration document, in document order.
#pragma once

#include <vector>

#include <QDomElement>

#include "DOMHelper.h"
#include "TarnConfigurationRead.h"

class ElementIndex;
class TarnBusManagerRead;

class TarnNetworkRead : public DOMHelper {
public:
    TarnNetworkRead() = default;
    ~TarnNetworkRead() override;
    TarnNetworkRead(const TarnNetworkRead&) = delete;
    TarnNetworkRead& operator=(const TarnNetworkRead&) = delete;

    // Reads every IEEE1394Bus below network. transporters indexes the Transporter elements of hals by "halID";
    // without one each device searches hals itself.
    void populate(const QDomElement& network, QDomElement& hals, TarnPlugMap& map,
                  const ElementIndex* transporters = nullptr);
    // Appends the buses.
    void getBusManagers(std::vector<TarnBusManagerRead*>& busManagers);
    void addBusManager(TarnBusManagerRead* busManager);

    std::vector<TarnBusManagerRead*> m_busManagers;  // owned
};
