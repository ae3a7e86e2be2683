#include "LeftRunning.h"

#include <algorithm>
#include <optional>

#include "DeviceRunning.h"
#include "ITarnDevice.h"
#include "MacErrors.h"
#include "NetworkSummary.h"
#include "SharedNames.h"
#include "StudioPatch.h"

namespace demo {

namespace {

constexpr bool kOutput = false;

// Whether the device says its output sends; none where it cannot say.
std::optional<bool> sends(VelmorTarn::ITarnDevice& device) {
    bool running = false;
    if (VelmorTarn::deviceSaysRunning(device, kOutput, &running) != noErr) return std::nullopt;
    return running;
}

}  // namespace

LeftRunning LeftRunning::of(VelmorTarn::ITarnBusManager& busManager) {
    LeftRunning left;
    for (VelmorTarn::ITarnDevice* device : studioDevices(busManager)) {
        if (sends(*device).value_or(false)) left.m_sending.push_back(device->getGUID());
    }
    return left;
}

std::vector<std::string> LeftRunning::stoppedSince(VelmorTarn::ITarnBusManager& busManager) const {
    if (m_sending.empty()) return {};
    const std::vector<VelmorTarn::ITarnDevice*> devices = studioDevices(busManager);
    std::vector<std::string> names;
    for (VelmorTarn::ITarnDevice* device : devices) names.push_back(deviceName(device));
    const std::vector<bool> shared = namesShared(names);
    std::vector<std::string> stopped;
    for (std::size_t i = 0; i < devices.size(); ++i) {
        const bool sentThen =
            std::find(m_sending.begin(), m_sending.end(), devices[i]->getGUID()) != m_sending.end();
        if (!sentThen || sends(*devices[i]) != std::optional<bool>(false)) continue;
        stopped.push_back(shared[i] ? names[i] + " (" + hexGuid(devices[i]->getGUID()) + ")" : names[i]);
    }
    return stopped;
}

std::string LeftRunning::streamsOf(const std::vector<std::string>& devices) {
    std::string list;
    for (std::size_t i = 0; i < devices.size(); ++i) {
        if (i > 0) list += i + 1 == devices.size() ? " and " : ", ";
        list += devices[i];
    }
    return "the streams other programs had left running on " + list;
}

}  // namespace demo
