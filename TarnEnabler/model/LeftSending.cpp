#include "LeftSending.h"

#include <algorithm>
#include <optional>

#include "DeviceRunning.h"
#include "ITarnBusManager.h"
#include "ITarnDevice.h"
#include "ITarnPlug.h"
#include "MacErrors.h"

namespace VelmorTarn {
namespace {

constexpr bool kOutput = false;

// The devices a person connects (the computer's own stream device aside), every bus manager's in turn.
std::vector<ITarnDevice*> devicesOf(const std::vector<ITarnBusManager*>& busManagers) {
    std::vector<ITarnDevice*> devices;
    for (ITarnBusManager* busManager : busManagers) busManager->getDeviceList(devices, false);
    std::erase_if(devices, [](ITarnDevice* device) { return device->isStreamingDriver(); });
    return devices;
}

// Whether the device says its output sends; none where it cannot say.
std::optional<bool> sends(ITarnDevice& device) {
    bool running = false;
    if (deviceSaysRunning(device, kOutput, &running) != noErr) return std::nullopt;
    return running;
}

// Whether one of the device's outputs has a connection of this service's.
bool hasOutputConnection(ITarnDevice& device) {
    std::vector<ITarnPlug*> plugs;
    device.getPlugs(plugs);
    return std::any_of(plugs.begin(), plugs.end(), [](ITarnPlug* plug) {
        if (plug->isDestination()) return false;
        std::vector<ITarnPlug*> peers;
        plug->getConnections(peers);
        return !peers.empty();
    });
}

}  // namespace

LeftSending LeftSending::of(const std::vector<ITarnBusManager*>& busManagers) {
    return of(busManagers, NetworkSending::read(busManagers));
}

LeftSending LeftSending::of(const std::vector<ITarnBusManager*>& busManagers, const NetworkSending& reading) {
    LeftSending left;
    for (ITarnDevice* device : devicesOf(busManagers)) {
        try {
            const UInt64 guid = device->getGUID();
            if (reading.of(guid) == DeviceSays::Sends && !hasOutputConnection(*device)) left.m_sending.push_back(guid);
        } catch (...) {
            // A device that went away meanwhile says nothing.
        }
    }
    return left;
}

std::vector<ITarnDevice*> LeftSending::stoppedSince(const std::vector<ITarnBusManager*>& busManagers) const {
    std::vector<ITarnDevice*> stopped;
    if (m_sending.empty()) return stopped;
    for (ITarnDevice* device : devicesOf(busManagers)) {
        try {
            if (std::find(m_sending.begin(), m_sending.end(), device->getGUID()) == m_sending.end()) continue;
            if (sends(*device) == std::optional<bool>(false)) stopped.push_back(device);
        } catch (...) {
            // Nothing is claimed of a device that cannot be read.
        }
    }
    return stopped;
}

}  // namespace VelmorTarn
