/*
 * Remembers by GUID which devices were sending at one moment, and later turns those that have
 * stopped since into report names and a phrase; no device pointer is kept between the two
 * readings.
 */
#include "LeftRunning.h"

#include <algorithm>

#include "ITarnDevice.h"
#include "NetworkSummary.h"
#include "ReportNames.h"
#include "SharedNames.h"
#include "StudioPatch.h"

namespace demo {

LeftRunning LeftRunning::of(VelmorTarn::ITarnBusManager& busManager) {
    LeftRunning left;
    left.m_sending = VelmorTarn::LeftSending::of({&busManager});
    return left;
}

std::vector<std::string> LeftRunning::stoppedSince(VelmorTarn::ITarnBusManager& busManager) const {
    const std::vector<VelmorTarn::ITarnDevice*> stopped = m_sending.stoppedSince({&busManager});
    if (stopped.empty()) return {};
    // Named among every device of the network, as the report names them.
    const std::vector<VelmorTarn::ITarnDevice*> devices = studioDevices(busManager);
    std::vector<std::string> names;
    for (VelmorTarn::ITarnDevice* device : devices) names.push_back(deviceName(device));
    // Runs parallel to names and devices, so the three must keep one order. Judged over the whole
    // network, a stopped device gets its GUID even if its namesake still sends.
    const std::vector<bool> shared = namesShared(names);
    std::vector<std::string> named;
    for (std::size_t i = 0; i < devices.size(); ++i) {
        // Names come out in the network's order, not that of stopped.
        if (std::find(stopped.begin(), stopped.end(), devices[i]) == stopped.end()) continue;
        const std::string name = nameInReport(names[i]);
        named.push_back(shared[i] ? name + " (" + hexGuid(devices[i]->getGUID()) + ")" : name);
    }
    return named;
}

// An empty list would end the phrase at "on ", so callers check first.
std::string LeftRunning::streamsOf(const std::vector<std::string>& devices) {
    std::string list;
    for (std::size_t i = 0; i < devices.size(); ++i) {
        // Three names: i = 1 adds ", " and i = 2 adds " and ", giving "A, B and C".
        if (i > 0) list += i + 1 == devices.size() ? " and " : ", ";
        list += devices[i];
    }
    return "the streams other programs had left running on " + list;
}

}  // namespace demo
