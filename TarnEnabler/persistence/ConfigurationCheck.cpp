#include "ConfigurationCheck.h"

#include <cstdio>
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

Fault checkBus(TarnBusManagerRead* bus, std::set<std::string>& endpoints) {
    std::vector<TarnDeviceRead*> devices;
    bus->getDevices(devices);
    UInt32 busRate = 0;
    for (TarnDeviceRead* device : devices) {
        char guid[24];
        std::snprintf(guid, sizeof guid, "%llx", static_cast<unsigned long long>(device->m_guid));
        const std::string name = std::string("the device ") + guid;
        if (Fault fault = checkRate(device->m_profileSampleRate, false, name)) return fault;
        if (device->m_profileSampleRate != 0) {
            if (busRate != 0 && device->m_profileSampleRate != busRate) {
                return name + " runs at " + std::to_string(device->m_profileSampleRate) + " and another device at " +
                       std::to_string(busRate);
            }
            busRate = device->m_profileSampleRate;
        }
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
    return std::nullopt;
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
