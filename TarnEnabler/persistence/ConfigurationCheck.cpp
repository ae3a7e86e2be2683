#include "ConfigurationCheck.h"

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "CMetaTransporter.h"
#include "ETarnException.h"
#include "ITarnPlug.h"
#include "TarnBusManagerRead.h"
#include "TarnConfigurationRead.h"
#include "TarnDeviceRead.h"
#include "TarnNetworkRead.h"
#include "TarnPlugRead.h"
#include "TarnTrace.h"

namespace {

// The kind the writer gives the computer's own device.
constexpr UInt32 kComputerKind = 0;

[[noreturn]] void refuse(const std::string& why) {
    TarnTrace("ConfigurationCheck: the configuration cannot be applied: %s\n", why.c_str());
    VelmorTarn::raise<VelmorTarn::ETarnFileOperationException>();
}

void requireRate(UInt32 rate, bool required, const std::string& owner) {
    if (rate == 0 && !required) return;
    if (!CMetaTransporter::IsNominalSampleRate(rate)) {
        refuse(owner + " has the sample rate " + std::to_string(rate) + ", which no stream can carry");
    }
}

void checkBus(TarnBusManagerRead* bus, std::set<std::string>& endpoints) {
    std::vector<TarnDeviceRead*> devices;
    bus->getDevices(devices);
    UInt32 busRate = 0;
    for (TarnDeviceRead* device : devices) {
        char guid[24];
        std::snprintf(guid, sizeof guid, "%llx", static_cast<unsigned long long>(device->m_guid));
        const std::string name = std::string("the device ") + guid;
        requireRate(device->m_profileSampleRate, false, name);
        if (device->m_profileSampleRate != 0) {
            if (busRate != 0 && device->m_profileSampleRate != busRate) {
                refuse(name + " runs at " + std::to_string(device->m_profileSampleRate) + " and another device at " +
                       std::to_string(busRate));
            }
            busRate = device->m_profileSampleRate;
        }
        const bool computer = device->m_kind == kComputerKind;
        for (TarnPlugRead* plug : device->m_plugs) {
            const std::string plugName = "the plug " + plug->m_uniqueStreamEndpointID + " of " + name;
            requireRate(plug->m_sampleRate, computer && plug->m_plugType == VelmorTarn::kPlugTypeAudio, plugName);
            if (plug->m_uniqueStreamEndpointID.empty()) continue;
            if (!endpoints.insert(plug->m_uniqueStreamEndpointID).second) {
                refuse("two plugs share the endpoint id " + plug->m_uniqueStreamEndpointID);
            }
        }
    }
}

}  // namespace

namespace ConfigurationCheck {

void requireApplicable(TarnConfigurationRead* configuration) {
    if (configuration == nullptr || configuration->m_network == nullptr) return;
    std::vector<TarnBusManagerRead*> buses;
    configuration->m_network->getBusManagers(buses);
    // Patches name plugs across the whole file, so endpoint ids must be unique across every bus.
    std::set<std::string> endpoints;
    for (TarnBusManagerRead* bus : buses) checkBus(bus, endpoints);
}

}  // namespace ConfigurationCheck
