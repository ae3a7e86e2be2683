/*
 * Reads one bus element by taking the bus's own metadata and nickname, then creating a device
 * object for each device element below it. The HALs element, plug map and Transporter index are
 * only passed through to the devices, which use them to resolve their plugs.
 */
#include "TarnBusManagerRead.h"

#include <QDomNodeList>
#include <QtDebug>

#include "ConfigurationValues.h"
#include "TarnDeviceRead.h"
#include "TarnPersistenceSchema.h"

TarnBusManagerRead::~TarnBusManagerRead() {
    // Pointers handed out by getDevices dangle from here on.
    for (TarnDeviceRead* device : m_devices) delete device;
}

void TarnBusManagerRead::populate(const QDomElement& bus, QDomElement& hals, TarnPlugMap& map,
                                  const ElementIndex* transporters) {
    if (bus.tagName() != g_strTagBus) {
        qWarning("TarnBusManagerRead::populate: element argument is not a bus element.");
        return;
    }
    populateMetadataContainer(bus);
    m_nickname = ConfigurationValues::toModel(getAttValue(bus, g_strAttBusName));
    const QDomNodeList devices = bus.elementsByTagName(g_strTagDevice);
    for (int i = 0; i < devices.count(); ++i) {
        auto* device = new TarnDeviceRead;
        // Added before it is populated, so the bus already owns the device if reading it stops
        // early.
        addDevice(device);
        device->populate(devices.item(i).toElement(), hals, map, transporters);
    }
}

void TarnBusManagerRead::getDevices(std::vector<TarnDeviceRead*>& devices) {
    devices.insert(devices.end(), m_devices.begin(), m_devices.end());
}

void TarnBusManagerRead::addDevice(TarnDeviceRead* device) { m_devices.push_back(device); }
