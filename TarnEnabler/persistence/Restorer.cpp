// The restorer's outline, its matching rules, its lookups and the hand-over of metadata containers. The device
// phase is in RestorerDevices.cpp, the connection phase in RestorerConnections.cpp.
#include "Restorer.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "ITarnBusManager.h"
#include "ITarnDevice.h"
#include "ITarnOpaqueMetadataContainer.h"
#include "ITarnPlug.h"
#include "TarnBusManagerRead.h"
#include "TarnConfigurationRead.h"
#include "TarnDeviceRead.h"
#include "TarnNetworkRead.h"
#include "TarnOpaqueMetadataContainer.h"
#include "TarnPlaceholderDevice.h"
#include "TarnPlugRead.h"
#include "TransporterModelID.h"

using VelmorTarn::kPlugTypeWordClock;

namespace {

// The kind of a read device whose TarnDevice element holds a TarnPC element: the computer's streaming driver.
constexpr UInt32 kComputerKind = 0;

bool isStreamingDriver(VelmorTarn::ITarnDevice* device) { return device != nullptr && device->isStreamingDriver(); }

// A device's plug ids are UUID texts, and UUID text names the same UUID in either case (RFC 4122): files keep the
// ids as their writers wrote them (the patchbay lower-cases them, some transporters answer upper-case), so the
// restore compares them without regard to case.
bool samePlugHALID(const std::string& a, const std::string& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

bool canStandIn(const TransporterModelID& wanted, const std::string& wantedModel, VelmorTarn::ITarnDevice* live) {
    const TransporterModelID offered = live->getHALID();
    if (wanted.vendorID != offered.vendorID || wanted.modelID != offered.modelID) return false;
    if (wanted.modelID != kModelIDSharedByModels) return true;
    return wantedModel == live->getNameString(VelmorTarn::kNameStringModel);
}

}  // namespace

Restorer::Restorer() = default;

Restorer::~Restorer() {
    // Placeholders are handed to the bus manager, substituted or freed before restore returns; any still held
    // here were never given to anyone.
    freePlaceholders();
}

bool Restorer::isComputerKind(const TarnDeviceRead* read) { return read != nullptr && read->m_kind == kComputerKind; }

bool Restorer::needsOutput(TarnDeviceRead* read) {
    return read != nullptr && (read->hasOutputConnections() || read->clockmaster());
}

std::string Restorer::nameForTrace(VelmorTarn::ITarnDevice* device) {
    try {
        return device->getNameString(VelmorTarn::kNameStringNickName);
    } catch (...) {
        return {};
    }
}

void Restorer::freePlaceholders() {
    for (TarnPlaceholderDevice* placeholder : m_placeholderDevices) {
        m_placeholderReadDevices.erase(placeholder);
        delete placeholder;
    }
    m_placeholderDevices.clear();
}

void Restorer::restore(TarnConfigurationRead* configuration,
                       std::vector<VelmorTarn::ITarnBusManager*>& busManagers) {
    if (configuration == nullptr) return;
    m_configuration = configuration;
    // One bus: the first of the file onto the first live bus manager; the others are not restored.
    TarnBusManagerRead* bus = firstBusOf(configuration);
    if (bus == nullptr || busManagers.empty()) return;
    // The device a failure names is this restore's, never one an earlier restore named.
    busManagers.front()->setIDeviceObject(nullptr);
    m_deviceOfFailedStep = 0;
    restoreBusMgr(bus, busManagers.front());
    restoreConnections(bus, busManagers.front());
}

void Restorer::stepOf(VelmorTarn::ITarnDevice* device, const std::function<void()>& step) {
    try {
        step();
    } catch (...) {
        // The innermost step names its device: a device's start inside its restore names that device.
        if (m_deviceOfFailedStep == 0) m_deviceOfFailedStep = device->getGUID();
        throw;
    }
}

void Restorer::pairAhead(TarnConfigurationRead* configuration,
                         std::vector<VelmorTarn::ITarnBusManager*>& busManagers) {
    TarnBusManagerRead* bus = configuration == nullptr ? nullptr : firstBusOf(configuration);
    if (bus == nullptr || busManagers.empty()) return;
    m_pairedAhead = pairDevices(bus, busManagers.front(), m_substitute);
    m_pairedAheadBus = bus;
    m_pairedAheadBusManager = busManagers.front();
}

TarnBusManagerRead* Restorer::firstBusOf(TarnConfigurationRead* configuration) {
    std::vector<TarnBusManagerRead*> buses;
    if (configuration->m_network != nullptr) configuration->m_network->getBusManagers(buses);
    return buses.empty() ? nullptr : buses.front();
}

// --- Matching rules ---

bool Restorer::DevicesMatch::operator()(VelmorTarn::ITarnDevice* live) const {
    if (isComputerKind(m_read) && live->isStreamingDriver()) return true;
    return m_read->m_guid == live->getGUID();
}

bool Restorer::ReadDeviceMatch::operator()(TarnDeviceRead* read) const { return DevicesMatch{read}(m_live); }

bool Restorer::PlugsMatch::operator()(VelmorTarn::ITarnPlug* live) const {
    const TarnDeviceRead* readDevice = m_read->m_parent;
    VelmorTarn::ITarnDevice* liveDevice = live->getParentDevice();
    if (readDevice == nullptr || liveDevice == nullptr) return false;
    const bool computerPair = isComputerKind(readDevice) && liveDevice->isStreamingDriver();
    const auto onSameDevice = [&] { return computerPair || liveDevice->getGUID() == readDevice->m_guid; };

    if (live->getPlugType() == kPlugTypeWordClock && m_read->m_plugType == kPlugTypeWordClock) {
        return onSameDevice() && m_read->m_isDestination == live->isDestination();
    }
    // The computer's plugs are made on demand, so any of the right direction and type will do.
    if (computerPair) {
        return m_read->m_isDestination == live->isDestination() && m_read->m_plugType == live->getPlugType();
    }
    return onSameDevice() && samePlugHALID(m_read->m_halID, live->getPlugHALID());
}

bool Restorer::CanSubstituteReadDevice::operator()(VelmorTarn::ITarnDevice* live) const {
    return canStandIn(TransporterModelID{m_read->m_vendorID, m_read->m_modelID}, m_read->m_model, live);
}

bool Restorer::CanSubstitutePlug::operator()(VelmorTarn::ITarnPlug* live) const {
    if (m_placeholderPlug->getPlugType() == kPlugTypeWordClock && live->getPlugType() == kPlugTypeWordClock) {
        return m_placeholderPlug->isDestination() == live->isDestination();
    }
    if (!isStreamingDriver(live->getParentDevice()) || !isStreamingDriver(m_placeholderPlug->getParentDevice())) {
        return samePlugHALID(m_placeholderPlug->getPlugHALID(), live->getPlugHALID());
    }
    return m_placeholderPlug->isDestination() == live->isDestination() &&
           m_placeholderPlug->getPlugType() == live->getPlugType();
}

// --- Lookups ---

TarnDeviceRead* Restorer::findMatchingReadDevice(VelmorTarn::ITarnDevice* live, std::vector<TarnDeviceRead*>& reads) {
    const auto found = std::find_if(reads.begin(), reads.end(), ReadDeviceMatch{live});
    return found == reads.end() ? nullptr : *found;
}

VelmorTarn::ITarnDevice* Restorer::getStreamingDriver(VelmorTarn::ITarnBusManager* busManager) {
    std::vector<VelmorTarn::ITarnDevice*> devices;
    busManager->getDeviceList(devices, false);
    const auto found = std::find_if(devices.begin(), devices.end(), isStreamingDriver);
    return found == devices.end() ? nullptr : *found;
}

// --- Metadata hand-over ---

void Restorer::restoreMetadata(TarnReadBase* read, VelmorTarn::ITarnObject* live) {
    TarnOpaqueMetadataContainer* container = read->m_metadataContainer;
    read->m_metadataContainer = nullptr;
    setMetadata(container, live);
}

void Restorer::substituteMetadata(VelmorTarn::ITarnObject* from, VelmorTarn::ITarnObject* to) {
    setMetadata(from->detachMetadataContainer(), to);
}

void Restorer::setMetadata(VelmorTarn::ITarnOpaqueMetadataContainer* container, VelmorTarn::ITarnObject* object) {
    if (container != nullptr) object->setMetadataContainer(container);
}
