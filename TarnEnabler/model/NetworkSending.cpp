/*
 * Asks the devices of the given bus managers whether their outputs send, and keeps the answers by
 * GUID. A reading can be repeated while devices are silent and bus changes wait to be heard;
 * lookups then use the stored answers without asking a device again.
 */
#include "NetworkSending.h"

#include <algorithm>

#include "BusChanges.h"
#include "DeviceRunning.h"
#include "ITarnBusManager.h"
#include "ITarnDevice.h"
#include "MacErrors.h"

namespace VelmorTarn {
namespace {

constexpr bool kOutput = false;
// A reading and the readings again after bus changes heard meanwhile.
constexpr int kReadings = 3;

DeviceSays askedOnce(ITarnDevice& device) {
    bool running = false;
    // Every failure counts as silence, so Stopped means that the device was asked and said so.
    if (deviceSaysRunning(device, kOutput, &running) != noErr) return DeviceSays::Silent;
    return running ? DeviceSays::Sends : DeviceSays::Stopped;
}

}  // namespace

NetworkSending NetworkSending::read(const std::vector<ITarnBusManager*>& busManagers) {
    NetworkSending reading;
    for (ITarnBusManager* busManager : busManagers) {
        std::vector<ITarnDevice*> devices;
        try {
            busManager->getDeviceList(devices, false);
        } catch (...) {
            continue;
        }
        for (ITarnDevice* device : devices) {
            try {
                // Devices skipped here get no entry, so they never appear among the silent ones.
                if (device->isStreamingDriver() || device->isPlaceholder()) continue;
                const UInt64 guid = device->getGUID();
                reading.m_devices.push_back({guid, askedOnce(*device)});
            } catch (...) {
                // A device that went away while it was asked has said nothing of itself, not even its GUID.
            }
        }
    }
    return reading;
}

NetworkSending NetworkSending::readAsTheBusIs(const std::vector<ITarnBusManager*>& busManagers) {
    NetworkSending reading = read(busManagers);
    // Counting starts at 1 for the reading already made, so with kReadings at 3 at most two more
    // follow.
    for (int again = 1; again < kReadings && !reading.silent().empty() && busChangeNotHeard(busManagers); ++again) {
        hearBusChanges(busManagers);
        // The device lists are fetched anew as well, so the new reading replaces the old one
        // whole.
        reading = read(busManagers);
    }
    return reading;
}

// An empty result means the reading has no entry for this GUID, which differs from Silent, a
// device that was asked without success.
std::optional<DeviceSays> NetworkSending::of(UInt64 guid) const {
    const auto found =
        std::find_if(m_devices.begin(), m_devices.end(), [guid](const DeviceSaid& said) { return said.guid == guid; });
    if (found == m_devices.end()) return std::nullopt;
    return found->says;
}

std::vector<UInt64> NetworkSending::silent() const {
    std::vector<UInt64> guids;
    for (const DeviceSaid& said : m_devices)
        if (said.says == DeviceSays::Silent) guids.push_back(said.guid);
    return guids;
}

}  // namespace VelmorTarn
