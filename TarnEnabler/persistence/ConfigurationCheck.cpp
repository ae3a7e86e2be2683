#include "ConfigurationCheck.h"

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "CMetaTransporter.h"
#include "ITarnPlug.h"
#include "TarnBusManagerRead.h"
#include "TarnConfigurationRead.h"
#include "TarnDeviceRead.h"
#include "TarnNetworkRead.h"
#include "TarnPlugRead.h"

namespace {

// The kind the writer gives the computer's own device.
constexpr UInt32 kComputerKind = 0;

using Fault = std::optional<std::string>;

Fault checkRate(UInt32 rate, bool required, const std::string& owner) {
    if (rate == 0 && !required) return std::nullopt;
    if (CMetaTransporter::IsNominalSampleRate(rate)) return std::nullopt;
    return owner + " has the sample rate " + std::to_string(rate) + ", which no stream can carry";
}

// A device as a person knows it: its model, the name the user gave it when that says more, and its GUID.
std::string describe(const TarnDeviceRead& device) {
    char guid[24];
    std::snprintf(guid, sizeof guid, "%llx", static_cast<unsigned long long>(device.m_guid));
    if (device.m_model.empty()) return std::string("the device ") + guid;
    std::string text = "the device " + device.m_model;
    if (!device.m_nickname.empty() && device.m_nickname != device.m_model) text += " \"" + device.m_nickname + "\"";
    return text + " (" + guid + ")";
}

// The devices that connections join, directly or through others, run at one rate: a stream or a word clock
// between two rates cannot be made, and the restore would stop half-way. A device that nothing joins to the rest
// (one the network leaves out) keeps its own rate.
Fault checkJoinedRates(const std::vector<TarnDeviceRead*>& devices) {
    std::map<const TarnDeviceRead*, const TarnDeviceRead*> group;
    for (const TarnDeviceRead* device : devices) group[device] = device;
    const auto root = [&group](const TarnDeviceRead* device) {
        while (group.at(device) != device) device = group.at(device);
        return device;
    };
    for (const TarnDeviceRead* device : devices) {
        for (const TarnPlugRead* plug : device->m_plugs) {
            for (const TarnPlugRead* peer : plug->m_connectedPlugs) {
                if (peer->m_parent == nullptr || group.count(peer->m_parent) == 0) continue;
                group[root(peer->m_parent)] = root(device);
            }
        }
    }
    std::map<const TarnDeviceRead*, const TarnDeviceRead*> rateOfGroup;  // the group's first device with a rate
    for (const TarnDeviceRead* device : devices) {
        if (device->m_profileSampleRate == 0) continue;
        const auto [first, isFirst] = rateOfGroup.emplace(root(device), device);
        if (isFirst || first->second->m_profileSampleRate == device->m_profileSampleRate) continue;
        return describe(*device) + " runs at " + std::to_string(device->m_profileSampleRate) + " Hz, but " +
               describe(*first->second) + ", which connections join to it, runs at " +
               std::to_string(first->second->m_profileSampleRate) + " Hz";
    }
    return std::nullopt;
}

Fault checkBus(TarnBusManagerRead* bus, std::set<std::string>& endpoints) {
    std::vector<TarnDeviceRead*> devices;
    bus->getDevices(devices);
    for (TarnDeviceRead* device : devices) {
        const std::string name = describe(*device);
        if (Fault fault = checkRate(device->m_profileSampleRate, false, name)) return fault;
        const bool computer = device->m_kind == kComputerKind;
        for (TarnPlugRead* plug : device->m_plugs) {
            const std::string plugName = "the plug " + plug->m_uniqueStreamEndpointID + " of " + name;
            const bool rateRequired = computer && plug->m_plugType == VelmorTarn::kPlugTypeAudio;
            if (Fault fault = checkRate(plug->m_sampleRate, rateRequired, plugName)) return fault;
            if (plug->m_uniqueStreamEndpointID.empty()) continue;
            if (!endpoints.insert(plug->m_uniqueStreamEndpointID).second) {
                return "two plugs share the endpoint id " + plug->m_uniqueStreamEndpointID;
            }
        }
    }
    return checkJoinedRates(devices);
}

}  // namespace

namespace ConfigurationCheck {

std::optional<std::string> firstFault(TarnConfigurationRead* configuration) {
    if (configuration == nullptr || configuration->m_network == nullptr) return std::nullopt;
    std::vector<TarnBusManagerRead*> buses;
    configuration->m_network->getBusManagers(buses);
    // Patches name plugs across the whole file, so endpoint ids must be unique across every bus.
    std::set<std::string> endpoints;
    for (TarnBusManagerRead* bus : buses) {
        if (Fault fault = checkBus(bus, endpoints)) return fault;
    }
    return std::nullopt;
}

}  // namespace ConfigurationCheck
