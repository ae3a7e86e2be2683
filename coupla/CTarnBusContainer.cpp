#include "CTarnBusContainer.h"

#include <algorithm>
#include <exception>
#include <iterator>
#include <optional>

#include <QScopedValueRollback>

#include "ConnectionMenu.h"
#include "ConnectionMenuDeviceListItem.h"
#include "CouplaProperties.h"
#include "ETarnException.h"
#include "HALGUIPlugIn.h"
#include "IApplicationProperties.h"
#include "ITarnBusManager.h"
#include "ITarnDevice.h"
#include "ItCMS.h"
#include "NetworkEnd.h"
#include "RunningRate.h"
#include "StudioSampleRate.h"
#include "TarnTrace.h"

const QUuid CTarnBusContainer::c_applicationID(QString::fromLatin1(kPresetMetadataCreator));
const std::string g_strDisableChanSelectionControls = "DisableChanSelectionControls";

const CFUUIDRef IID_HALGUIPlugIn = CFUUIDGetConstantUUIDWithBytes(
    kCFAllocatorDefault, IID_HALGUIPlugInBytes.byte0, IID_HALGUIPlugInBytes.byte1, IID_HALGUIPlugInBytes.byte2,
    IID_HALGUIPlugInBytes.byte3, IID_HALGUIPlugInBytes.byte4, IID_HALGUIPlugInBytes.byte5,
    IID_HALGUIPlugInBytes.byte6, IID_HALGUIPlugInBytes.byte7, IID_HALGUIPlugInBytes.byte8,
    IID_HALGUIPlugInBytes.byte9, IID_HALGUIPlugInBytes.byte10, IID_HALGUIPlugInBytes.byte11,
    IID_HALGUIPlugInBytes.byte12, IID_HALGUIPlugInBytes.byte13, IID_HALGUIPlugInBytes.byte14,
    IID_HALGUIPlugInBytes.byte15);

namespace {

// The network's rate when no device of the studio names one: the rate every device of the system supports.
constexpr UInt32 kInitialSampleRate = 44100;

// Set by the property dialogs' Factory Set: the application then neither keeps nor drops the last
// configuration at exit.
const std::string kInhibitAutoSave = "InhibitAutoSave";
const std::string kOn = "1";

}  // namespace

CTarnBusContainer::CTarnBusContainer(VelmorTarn::ItCMS* cms)
    : QObject(nullptr),
      m_plugInManager("Tarn/HAL", IID_IHALFactory),
      m_cms(cms),
      m_metadataHelper(c_applicationID),
      m_busEventObserver(this) {
    try {
        m_cms->enumerateAndCreateBusManagers(&m_plugInManager, m_busManagers);
        // Every reader of the primary bus manager relies on one: without a FireWire bus there is nothing to manage.
        if (m_busManagers.empty()) throw VelmorTarn::ETarnCommsException();
        // At the end of each bus manager's subject, so that the bus manager's own observer, at its front, has
        // brought the device list up to date before anyone here hears of the change.
        for (VelmorTarn::ITarnBusManager* busManager : m_busManagers)
            m_busChangeMux.addSubject(busManager->getBusChangeSubject(), true);
        m_busEventObserver.setSubject(&m_busChangeMux, true);
        m_streamingDriver = m_clockMaster = m_busManagers.front()->getConnectionManagerDevice();
        m_leftSendingAtStart = VelmorTarn::LeftSending::of(m_busManagers);
        m_cms->disconnectAll();
        setDevicesClockMaster(false);
        setInitialSampleRate();
        m_properties = new CouplaProperties;
        m_properties->populate(m_cms->getApplicationProperties());
        watchTheNetworksEnd();
    } catch (...) {
        // The bus managers are ours and must go before the caller gives the service back.
        m_busEventObserver.setSubject(nullptr, true);
        for (VelmorTarn::ITarnBusManager* busManager : m_busManagers) delete busManager;
        m_busManagers.clear();
        delete m_properties;
        throw;
    }
}

CTarnBusContainer::~CTarnBusContainer() noexcept {
    if (m_cms != nullptr) {
        try {
            VelmorTarn::IApplicationProperties* properties = m_cms->getApplicationProperties();
            if (CouplaProperties::c_bPersistenceEnabled && properties->getValue(kInhibitAutoSave) != kOn) {
                if (m_streamingDriver->isConnected()) {
                    clearUnconnectedDevices();
                    m_cms->saveLastConfiguration();
                } else if (m_emptiedByThePerson) {
                    m_cms->discardLastConfiguration();
                } else {
                    // Nothing is connected, but not by the person's choice: a failure left it so (a load or the
                    // restore found no room, a device left), or the restore never ran. The next start restores it.
                    TarnTrace("CTarnBusContainer::~CTarnBusContainer: the last configuration is kept as it was\n");
                }
            }
        } catch (...) {
            // A destructor cannot report; the network is still taken down below.
            TarnTrace("CTarnBusContainer::~CTarnBusContainer: keeping the last configuration failed\n");
        }
        try {
            m_cms->disconnectAll();
        } catch (...) {
        }
    }
    m_networkEnd.reset();
    delete m_properties;
    for (VelmorTarn::ITarnBusManager* busManager : m_busManagers) delete busManager;
    m_busManagers.clear();
    SaveNoConfigurationForExtensions();
}

void CTarnBusContainer::watchTheNetworksEnd() {
    try {
        m_networkEnd = std::make_unique<NetworkEnd>(m_streamingDriver->getGUID(), [this] {
            TarnTrace("CTarnBusContainer: the FireWire network is gone\n");
            m_networkGone = true;
            // The hand-off file never describes a network that has gone: the other programs find nothing.
            SaveNoConfigurationForExtensions();
            if (m_connectionMenu != nullptr) m_connectionMenu->networkGone();
        });
    } catch (...) {
        // A computer that cannot say which controller is its: the application works on without hearing of the end.
    }
}

std::vector<VelmorTarn::UnmanagedDevice> CTarnBusContainer::devicesOnOtherInterfaces() {
    try {
        return VelmorTarn::devicesOnOtherInterfaces(m_streamingDriver->getGUID());
    } catch (...) {
        return {};  // a computer that cannot list its interfaces has none to name
    }
}

void CTarnBusContainer::forceBusRecache() {
    for (VelmorTarn::ITarnBusManager* busManager : m_busManagers) busManager->forceRecache();
}

std::vector<UInt32> CTarnBusContainer::getAvailableSampleRates(bool common) {
    std::vector<UInt32> result;
    bool first = true;
    for (VelmorTarn::ITarnBusManager* busManager : m_busManagers) {
        std::vector<UInt32> rates = busManager->getAvailableSampleRates(common);
        std::sort(rates.begin(), rates.end());
        std::vector<UInt32> combined;
        if (common && first) {
            combined = rates;
        } else if (common) {
            std::set_intersection(result.begin(), result.end(), rates.begin(), rates.end(),
                                  std::back_inserter(combined));
        } else {
            std::set_union(result.begin(), result.end(), rates.begin(), rates.end(), std::back_inserter(combined));
        }
        result = std::move(combined);
        first = false;
        for (UInt32 rate : result) TarnTrace("Rate: %u\n", rate);
    }
    return result;
}

std::vector<UInt32> CTarnBusContainer::getSelectableSampleRates() {
    std::vector<VelmorTarn::ITarnDevice*> devices;
    getAllDevices(devices);
    std::optional<std::vector<UInt32>> common;
    for (VelmorTarn::ITarnDevice* device : devices) {
        if (device->isStreamingDriver() || !device->isConnected()) continue;
        std::vector<UInt32> rates = device->getSampleRates();
        if (rates.empty()) continue;
        // A connected device runs at the rate it runs at, whatever its list says: a WV9 that is the word-clock
        // master lists 44.1 kHz alone while it runs at the network's rate (after a load that made it master).
        // Without it the rate a configuration was loaded at would not be on offer, and the Preferences would move
        // the network off it, joining every device to the computer again in place of the configuration's links.
        const UInt32 own = runningRateOf(*device);
        if (own != 0 && std::find(rates.begin(), rates.end(), own) == rates.end()) rates.push_back(own);
        std::sort(rates.begin(), rates.end());
        if (!common) {
            common = std::move(rates);
            continue;
        }
        std::vector<UInt32> both;
        std::set_intersection(common->begin(), common->end(), rates.begin(), rates.end(), std::back_inserter(both));
        common = std::move(both);
    }
    return common ? *common : getAvailableSampleRates(false);
}

UInt32 CTarnBusContainer::getSampleRate() { return m_busManagers.front()->getSampleRate(); }

void CTarnBusContainer::withConnectedDevicesAway(const std::function<void()>& change) {
    // Before the Devices menu attaches there is no connected device to carry over.
    std::vector<ConnectionMenuDeviceListItem*> connected;
    if (m_connectionMenu != nullptr) m_connectionMenu->getConnectionOrder(connected);
    {
        const QScopedValueRollback<bool> away(m_connectedDevicesAway, true);
        for (ConnectionMenuDeviceListItem* item : connected) item->disconnectDevice();
    }
    // The hand-off file and the configuration kept for a save after the network went follow the change, however it
    // ends: with nothing connected, no connection writes them again.
    try {
        change();
    } catch (...) {
        SaveConfigurationForExtensions();
        throw;
    }
    for (ConnectionMenuDeviceListItem* item : connected) item->connectDevice();
    SaveConfigurationForExtensions();
}

std::vector<VelmorTarn::ITarnDevice*> CTarnBusContainer::devicesInConnectionOrder() {
    std::vector<ConnectionMenuDeviceListItem*> connected;
    if (m_connectionMenu != nullptr) m_connectionMenu->getConnectionOrder(connected);
    std::vector<VelmorTarn::ITarnDevice*> devices;
    for (ConnectionMenuDeviceListItem* item : connected) devices.push_back(item->device());
    std::vector<VelmorTarn::ITarnDevice*> all;
    getAllDevices(all);
    for (VelmorTarn::ITarnDevice* device : all) {
        if (!device->isStreamingDriver() && std::find(devices.begin(), devices.end(), device) == devices.end())
            devices.push_back(device);
    }
    return devices;
}

void CTarnBusContainer::setSampleRate(UInt32 rate) {
    withConnectedDevicesAway([&] {
        for (VelmorTarn::ITarnBusManager* busManager : m_busManagers) busManager->setSampleRate(rate);
    });
}

void CTarnBusContainer::setInitialSampleRate() {
    // The network takes the studio's rate and no device is set to it: starting the application changes no
    // device's rate. A device at another rate takes the network's when it is connected.
    std::vector<VelmorTarn::ITarnDevice*> devices;
    getAllDevices(devices);
    const UInt32 rate = VelmorTarn::studioSampleRate(devices).value_or(kInitialSampleRate);
    for (VelmorTarn::ITarnBusManager* busManager : m_busManagers) busManager->setBusManagerSampleRate(rate);
}

void CTarnBusContainer::getAllDevices(std::vector<VelmorTarn::ITarnDevice*>& devices) {
    for (VelmorTarn::ITarnBusManager* busManager : m_busManagers) busManager->getDeviceList(devices, false);
}

void CTarnBusContainer::clearUnconnectedDevices() {
    if (!m_busManagers.empty()) m_busManagers.front()->clearUnconnectedDevices();
}
