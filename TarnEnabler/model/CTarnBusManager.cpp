#include "CTarnBusManager.h"

#include <algorithm>
#include <utility>

#include "CTarnDevice.h"
#include "DeviceOrder.h"
#include "ETarnException.h"
#include "ITarnPlug.h"
#include "MacErrors.h"
#include "MetadataContainerSlot.h"
#include "SampleRateSet.h"
#include "StudioSampleRate.h"
#include "TarnOpaqueMetadataContainer.h"
#include "TarnPlaceholderDevice.h"
#include "TarnTrace.h"
#include "tCMS.h"

using VelmorTarn::raise;

namespace {

// The computer's own node on the bus.
constexpr UInt16 kComputerNodeID = 0;
// The network's rate when no device names one.
constexpr UInt32 kDefaultSampleRate = 48000;

}  // namespace

// --- Records and observer ---

CTarnBusManager::DeviceData::DeviceData(CTarnDevice* device, IEEE1394DeviceObject* deviceObject, UInt64 guid)
    : m_device(device), m_deviceObject(deviceObject), m_guid(guid) {}

void CTarnBusManager::DeviceData::setSampleRate(unsigned int rate) {
    try {
        m_device->setSampleRate(rate);
    } catch (...) {
    }
}

CTarnBusManager::BusResetObserver::BusResetObserver(VelmorTarn::Subject* subject, CTarnBusManager* owner)
    : Observer(subject, false), m_owner(owner) {}

void CTarnBusManager::BusResetObserver::event() { m_owner->busChangeNotified(); }

// --- Construction ---

CTarnBusManager::CTarnBusManager(IEEE1394InterfaceObject* interfaceObject, IEEE1394BusObject* busObject,
                                 CPlugInManager* plugInManager, VelmorTarn::ItCMS* service)
    : m_interface(interfaceObject),
      m_bus(&m_interface, busObject, plugInManager),
      m_busOpener(&m_bus),
      m_interfaceOpener(m_bus.GetInterfacePtr()),
      m_connectionManagerDevice(&m_bus, kComputerNodeID, this),
      m_deviceOpener(&m_connectionManagerDevice),
      m_busResetObserver(m_interface.GetBusResetDoneCallBackSubject(), this),
      m_service(service) {
    m_busSpeed = m_connectionManagerDevice.getBusSpeed();
    m_sampleRate = kDefaultSampleRate;
    m_metadataContainer = new TarnOpaqueMetadataContainer();
    try {
        std::vector<IEEE1394DeviceObject*> deviceObjects;
        if (m_bus.GetDeviceOIDList(deviceObjects) != noErr) raise<VelmorTarn::ETarnCommsException>();
        for (IEEE1394DeviceObject* deviceObject : deviceObjects) {
            // A node that cannot be claimed or has no plug-in stays out of the model until the next bus change.
            if (isComputersNode(deviceObject)) continue;
            try {
                buildTransporterAndDeviceDataObject(deviceObject);
            } catch (...) {
            }
        }
    } catch (...) {
        clearDeviceMap();
        delete std::exchange(m_metadataContainer, nullptr);
        throw;
    }
    // The network runs at the rate its devices were left at, by whichever program set it last.
    std::vector<VelmorTarn::ITarnDevice*> devices;
    getDeviceList(devices, false);
    m_sampleRate = VelmorTarn::studioSampleRate(devices).value_or(kDefaultSampleRate);
}

CTarnBusManager::~CTarnBusManager() {
    // The service walks its list of bus managers long after they were handed out; only the live service that
    // made this one lists it (a service already given back is not reached through a stale pointer).
    if (m_service != nullptr && m_service == static_cast<VelmorTarn::ItCMS*>(tCMS::c_ptCMS)) {
        tCMS::c_ptCMS->forgetBusManager(this);
    }
    clearDeviceMap();
    delete m_metadataContainer;
    delete m_deviceOrder;
    destroyAllPlaceholderDevices();
}

// --- VelmorTarn::ITarnObject ---

std::string CTarnBusManager::getID() { return getObjectID(); }

VelmorTarn::Subject* CTarnBusManager::getSubject() { return &m_changeSubject; }

VelmorTarn::ITarnOpaqueMetadataContainer* CTarnBusManager::getMetadataContainer() { return m_metadataContainer; }

VelmorTarn::ITarnOpaqueMetadataContainer* CTarnBusManager::detachMetadataContainer() {
    return std::exchange(m_metadataContainer, nullptr);
}

void CTarnBusManager::setMetadataContainer(VelmorTarn::ITarnOpaqueMetadataContainer* container) {
    tarn_model::replaceMetadataContainer(m_metadataContainer, container);
}

// --- Devices ---

VelmorTarn::ITarnDevice* CTarnBusManager::getConnectionManagerDevice() { return &m_connectionManagerDevice; }

void CTarnBusManager::getDeviceList(std::vector<VelmorTarn::ITarnDevice*>& devices, bool withPlaceholders) {
    for (const auto& [guid, data] : m_deviceMap) devices.push_back(data->getDevice());
    if (withPlaceholders) devices.insert(devices.end(), m_placeholders.begin(), m_placeholders.end());
    devices.push_back(&m_connectionManagerDevice);
}

VelmorTarn::Subject* CTarnBusManager::getBusChangeSubject() { return m_interface.GetBusResetDoneCallBackSubject(); }

void CTarnBusManager::forceRecache() {
    // Asked for, not a notification of a change already handled: the map is brought up to date whatever was heard.
    m_generationHeardAhead = VelmorTarn::kNoGeneration;
    getBusChangeSubject()->raiseEvent();
}

void CTarnBusManager::busChangeNotified() {
    UInt32 generation = VelmorTarn::kNoGeneration;
    if (m_generationHeardAhead != VelmorTarn::kNoGeneration && m_bus.GetBusGeneration(&generation) == noErr &&
        generation == m_generationHeardAhead) {
        // The notification of a change that was heard ahead of it (by a worker holding the objects on loan) and
        // handled then: a second handling would only claim and restart every device again.
        TarnTrace("CTarnBusManager: the bus change of generation %u was handled when it was heard\n", generation);
        return;
    }
    m_generationHeardAhead = VelmorTarn::kNoGeneration;
    busReset();
}

void CTarnBusManager::clearUnconnectedDevices() {
    for (auto entry = m_deviceMap.begin(); entry != m_deviceMap.end();) {
        auto next = std::next(entry);
        if (!entry->second->getDevice()->isConnected()) eraseEntry(entry);
        entry = next;
    }
}

void CTarnBusManager::clearDeviceMap() {
    // The devices go whether or not the computer's streams could be stopped.
    try {
        m_connectionManagerDevice.stop(false);
        m_connectionManagerDevice.stop(true);
    } catch (...) {
    }
    while (!m_deviceMap.empty()) eraseEntry(m_deviceMap.begin());
}

UInt32 CTarnBusManager::speedLimitOf(CTarnDevice* device) {
    const UInt32 busEvents = getBusChangeSubject()->eventCount();
    if (busEvents != m_speedLimitsAtBusEvent) {
        m_speedLimits.clear();
        m_speedLimitsAtBusEvent = busEvents;
    }
    const auto known = m_speedLimits.find(device);
    if (known != m_speedLimits.end()) return known->second;
    UInt32 limit = device->getMaxBusSpeed();
    if (device != &m_connectionManagerDevice) limit = std::min(limit, device->GetMaxBusSpeedToDevice());
    m_speedLimits.emplace(device, limit);
    return limit;
}

void CTarnBusManager::eraseEntry(std::map<UInt64, DeviceData*>::iterator entry) {
    DeviceData* data = entry->second;
    m_speedLimits.erase(data->getDevice());
    forgetIfNamed(data->getDevice());
    m_deviceMap.erase(entry);
    delete data->getDevice();
    delete data;
}

// --- Settings ---

std::vector<UInt32> CTarnBusManager::getAvailableSampleRates(bool intersect) {
    VelmorTarn::SampleRateSet result(intersect);
    for (const auto& [guid, data] : m_deviceMap) {
        std::vector<UInt32> rates = data->getDevice()->getSampleRates();
        TarnTrace("CTarnBusManager::getAvailableSampleRates Device Reports Rates:\n");
        for (UInt32 rate : rates) debugSampleRate(rate);
        result.add(std::move(rates));
    }
    TarnTrace("CTarnBusManager::getAvailableSampleRates Result:\n");
    for (UInt32 rate : result.rates()) debugSampleRate(rate);
    return result.rates();
}

void CTarnBusManager::setSampleRate(UInt32 rate) {
    m_sampleRate = rate;
    for (const auto& [guid, data] : m_deviceMap) data->setSampleRate(rate);
    m_connectionManagerDevice.setSampleRate(rate);
}

void CTarnBusManager::setBusManagerSampleRate(UInt32 rate) { m_sampleRate = rate; }

UInt32 CTarnBusManager::getSampleRate() { return m_sampleRate; }

void CTarnBusManager::setNickname(std::string nickname) { m_nickname = std::move(nickname); }

std::string CTarnBusManager::getNickname() { return m_nickname; }

UInt32 CTarnBusManager::connectedBusSpeed() {
    constexpr UInt32 kFastestBusSpeed = 1600;
    UInt32 speed = kFastestBusSpeed;
    for (const auto& [guid, data] : m_deviceMap) {
        CTarnDevice* device = data->getDevice();
        if (!device->isConnected()) continue;
        speed = std::min(speed, speedLimitOf(device));
    }
    return std::min(speed, speedLimitOf(&m_connectionManagerDevice));
}

void CTarnBusManager::calcAndSetBusSpeed() {
    const UInt32 speed = connectedBusSpeed();
    if (speed != m_busSpeed) {
        TarnTrace("CTarnBusManager::calcAndSetBusSpeed - speed changed to %u\n", speed);
        // A device is never told to send faster than it or its path can: with nothing connected the bus speed
        // is the computer's, which may be above a slower device's own (S800 against S400), and such a device
        // refuses it, which would fail the very disconnection that freed the bus.
        std::vector<CTarnDevice*> told;
        try {
            for (const auto& [guid, data] : m_deviceMap) {
                CTarnDevice* device = data->getDevice();
                told.push_back(device);
                device->setBusSpeed(std::min(speed, speedLimitOf(device)));
            }
        } catch (ETarnCode code) {
            if (code == VelmorTarn::failureCode<VelmorTarn::ETarnDeviceNoResources>()) {
                // The device told last is the one whose streams found no room at the slower speed: named for the
                // failure, as a device whose start finds none is.
                setIDeviceObject(told.back());
                putBackBusSpeed(told);
            }
            throw;
        }
        m_busSpeed = speed;
    }
    m_connectionManagerDevice.setBusSpeed(speed);
}

void CTarnBusManager::giveBusSpeedToEveryDevice() {
    const UInt32 speed = connectedBusSpeed();
    for (const auto& [guid, data] : m_deviceMap) tellBusSpeed(data->getDevice(), speed);
    tellBusSpeed(&m_connectionManagerDevice, speed);
    m_busSpeed = speed;
}

void CTarnBusManager::tellBusSpeed(CTarnDevice* device, UInt32 speed) {
    try {
        device->setBusSpeed(std::min(speed, speedLimitOf(device)));
    } catch (...) {
        // Its start reports what follows from the speed it kept.
        TarnTrace("CTarnBusManager: a device did not take the bus speed %u\n", speed);
    }
}

// A lower speed takes more bandwidth for the same streams: a running device that could not have it at the new
// speed has stopped, and the devices told before it hold more than they did. The speed is refused as a whole:
// each goes back to the speed the bus had, where their streams fitted, and the stopped one runs again.
void CTarnBusManager::putBackBusSpeed(const std::vector<CTarnDevice*>& told) {
    for (CTarnDevice* device : told) {
        try {
            device->setBusSpeed(std::min(m_busSpeed, speedLimitOf(device)));
            device->resumeOutput();
        } catch (ETarnCode code) {
            TarnTrace("CTarnBusManager::calcAndSetBusSpeed - could not put a device back to %u: %ld\n", m_busSpeed,
                      static_cast<long>(code));
        }
    }
}

VelmorTarn::ITarnDevice* CTarnBusManager::getClockMaster() {
    std::vector<VelmorTarn::ITarnDevice*> devices;
    getDeviceList(devices, false);
    for (VelmorTarn::ITarnDevice* device : devices) {
        if (!deviceIsClockMaster(device)) continue;
        TarnTrace("CTarnBusManager::getClockMaster()\t- decided that %s is the clock master\n",
                  device->getNameString(VelmorTarn::kNameStringNickName).c_str());
        return device;
    }
    return nullptr;
}

bool CTarnBusManager::deviceIsClockMaster(VelmorTarn::ITarnDevice* device) {
    auto* tarnDevice = dynamic_cast<CTarnDevice*>(device);
    if (tarnDevice == nullptr) return false;
    VelmorTarn::ITarnPlug* clock = tarnDevice->findFirstPlug(false, VelmorTarn::kPlugTypeWordClock);
    if (clock == nullptr) return false;
    std::vector<VelmorTarn::ITarnPlug*> peers;
    clock->getConnections(peers);
    return !peers.empty();
}

void CTarnBusManager::addPlaceholderDevices(std::vector<VelmorTarn::ITarnDevice*>& devices) {
    for (VelmorTarn::ITarnDevice* device : devices) {
        auto* placeholder = dynamic_cast<TarnPlaceholderDevice*>(device);
        if (placeholder == nullptr) continue;
        placeholder->m_busManager = this;
        m_placeholders.push_back(placeholder);
    }
}

void CTarnBusManager::destroyAllPlaceholderDevices() {
    for (VelmorTarn::ITarnDevice* placeholder : m_placeholders) {
        forgetIfNamed(placeholder);
        delete placeholder;
    }
    m_placeholders.clear();
}

VelmorTarn::ItCMS* CTarnBusManager::getItCMS() { return m_service; }

void CTarnBusManager::setIDeviceObject(VelmorTarn::ITarnDevice* device) { m_iDeviceObject = device; }

VelmorTarn::ITarnDevice* CTarnBusManager::getIDeviceObject() { return m_iDeviceObject; }

void CTarnBusManager::forgetIfNamed(VelmorTarn::ITarnDevice* device) {
    // The device a failure named goes with the map's entry (it left the bus, or is made again when it answers):
    // whoever asks which device the failure named afterwards is told none, never handed a device deleted.
    if (m_iDeviceObject == device) m_iDeviceObject = nullptr;
}

void CTarnBusManager::setDeviceOrder(DeviceOrder* order) {
    if (order == m_deviceOrder) return;
    delete m_deviceOrder;
    m_deviceOrder = order;
}

DeviceOrder* CTarnBusManager::getDeviceOrder() { return m_deviceOrder; }

OSStatus CTarnBusManager::getBusGeneration(UInt32* generation) { return m_bus.GetBusGeneration(generation); }

std::vector<char> CTarnBusManager::serialiseToXML() {
    static constexpr char kDeclaration[] = "<?xml version=\"1.0\"?>\n";
    // The declaration's characters and the terminating zero.
    return {kDeclaration, kDeclaration + sizeof(kDeclaration)};
}
