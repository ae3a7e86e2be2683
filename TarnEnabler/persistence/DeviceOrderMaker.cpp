/*
 * Collects pairs of read and live devices during a restore, swaps or drops placeholders, then
 * turns the rest into a DeviceOrder.
 */
#include "DeviceOrderMaker.h"

#include "DeviceOrder.h"
#include "ITarnDevice.h"

void DeviceOrderMaker::add(TarnDeviceRead* read, VelmorTarn::ITarnDevice* live) { m_devices.emplace(read, live); }

void DeviceOrderMaker::substitute(VelmorTarn::ITarnDevice* placeholder, VelmorTarn::ITarnDevice* substitute) {
    for (auto& [read, live] : m_devices) {
        if (live == placeholder) {
            live = substitute;
            return;
        }
    }
}

void DeviceOrderMaker::removePlaceholders() {
    std::erase_if(m_devices, [](const auto& entry) { return entry.second->isPlaceholder(); });
}

DeviceOrder* DeviceOrderMaker::make(const std::vector<TarnDeviceRead*>& reads) const {
    std::vector<UInt64> guids;
    for (TarnDeviceRead* read : reads) {
        const auto found = m_devices.find(read);
        // Reads without an entry are skipped, so a dropped placeholder adds no GUID that
        // DeviceOrder::sort would fail to find and give up on.
        if (found != m_devices.end()) guids.push_back(found->second->getGUID());
    }
    return new DeviceOrder(std::move(guids));
}
