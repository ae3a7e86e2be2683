/*
 * Reorders a bus's live devices to follow a saved list of GUIDs, moving matches one by one from a
 * working copy into the result and appending what remains.
 */
#include "DeviceOrder.h"

#include "ITarnDevice.h"
#include "TarnTrace.h"

DeviceOrder::DeviceOrder(std::vector<UInt64> guids) : m_guids(std::move(guids)) {}

DeviceOrder::~DeviceOrder() { TarnTrace("DeviceOrder::~DeviceOrder()\n"); }

// Works on copies, so the early return leaves the caller's vector unchanged. With saved GUIDs 5, 3
// and devices 3, 7, 5 the result is 5, 3, 7.
void DeviceOrder::sort(std::vector<VelmorTarn::ITarnDevice*>& devices) {
    std::vector<VelmorTarn::ITarnDevice*> candidates = devices;
    std::vector<VelmorTarn::ITarnDevice*> result;
    for (const UInt64 guid : m_guids) {
        VelmorTarn::ITarnDevice* device = deviceFromGuid(guid, candidates);
        // A saved device that is gone makes the whole order meaningless.
        if (device == nullptr) return;
        result.push_back(device);
    }
    addUnrecognisedDevices(candidates, result);
    devices = std::move(result);
}

VelmorTarn::ITarnDevice* DeviceOrder::deviceFromGuid(UInt64 guid,
                                                     std::vector<VelmorTarn::ITarnDevice*>& candidates) {
    for (auto it = candidates.begin(); it != candidates.end(); ++it) {
        if ((*it)->getGUID() == guid) {
            VelmorTarn::ITarnDevice* device = *it;
            // Removing the match keeps a device from appearing twice; a GUID saved twice therefore
            // needs two devices.
            candidates.erase(it);
            return device;
        }
    }
    return nullptr;
}

void DeviceOrder::addUnrecognisedDevices(const std::vector<VelmorTarn::ITarnDevice*>& source,
                                         std::vector<VelmorTarn::ITarnDevice*>& target) {
    target.insert(target.end(), source.begin(), source.end());
}
