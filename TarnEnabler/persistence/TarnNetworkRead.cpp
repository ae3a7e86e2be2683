/*
 * Turns each bus element below a network element into a TarnBusManagerRead, which fills itself
 * from that element and from the HALs element and plug map shared by the whole read. This object
 * keeps ownership and lends out plain pointers, which are valid only as long as it lives.
 */
#include "TarnNetworkRead.h"

#include <QDomNodeList>
#include <QtDebug>

#include "TarnBusManagerRead.h"
#include "TarnPersistenceSchema.h"

TarnNetworkRead::~TarnNetworkRead() {
    for (TarnBusManagerRead* busManager : m_busManagers) delete busManager;
}

void TarnNetworkRead::populate(const QDomElement& network, QDomElement& hals, TarnPlugMap& map,
                               const ElementIndex* transporters) {
    if (network.tagName() != g_strTagNetwork) {
        qWarning("TarnNetworkRead::populate: element argument is not a network element.");
        return;
    }
    const QDomNodeList buses = network.elementsByTagName(g_strTagBus);
    for (int i = 0; i < buses.count(); ++i) {
        auto* busManager = new TarnBusManagerRead;
        // Handed to the owning list before it is populated, so the destructor still frees it if
        // populate throws.
        addBusManager(busManager);
        busManager->populate(buses.item(i).toElement(), hals, map, transporters);
    }
}

void TarnNetworkRead::getBusManagers(std::vector<TarnBusManagerRead*>& busManagers) {
    busManagers.insert(busManagers.end(), m_busManagers.begin(), m_busManagers.end());
}

void TarnNetworkRead::addBusManager(TarnBusManagerRead* busManager) { m_busManagers.push_back(busManager); }
