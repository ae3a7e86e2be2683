// The menu application's model and controller over the enabler: it takes the bus managers from the service and
// owns them, merges their bus-change subjects into one that the rest of the application observes, knows the
// computer's streaming driver and the word-clock master, sets the network's sample rate, and at its end keeps or
// drops the last configuration and empties the hand-off file the other applications read.
#pragma once

#include <string>
#include <vector>

#include <QObject>
#include <QString>
#include <QUuid>

#include "CPlugInManager.h"
#include "MacTypes.h"
#include "MetadataHelper.h"
#include "Subject.h"
#include "SubjectMux.h"

namespace VelmorTarn {
class ITarnBusManager;
class ITarnDevice;
class ItCMS;
}  // namespace VelmorTarn

class ConnectionMenu;
class CouplaProperties;

// The application-property key through which the property dialogs learn that a multi-device preset holds.
extern const std::string g_strDisableChanSelectionControls;

class CTarnBusContainer : public QObject {
public:
    // Takes the service's bus managers and starts the network disconnected, every device a word-clock slave, at
    // 44100 Hz. Throws what the service throws; without a bus manager, ETarnCommsException.
    explicit CTarnBusContainer(VelmorTarn::ItCMS* cms);
    ~CTarnBusContainer() noexcept override;
    CTarnBusContainer(const CTarnBusContainer&) = delete;
    CTarnBusContainer& operator=(const CTarnBusContainer&) = delete;

    // The creator id of the preset metadata this application reads and rewrites on a bus.
    static const QUuid c_applicationID;

    void forceBusRecache();
    // The rates the devices offer, ascending: their union over the bus managers, or with common their
    // intersection.
    std::vector<UInt32> getAvailableSampleRates(bool common);
    UInt32 getSampleRate();
    // Disconnects the connected devices in their connection order, sets the rate and connects them again.
    void setSampleRate(UInt32 rate);
    void setInitialSampleRate();
    // Appends every bus manager's live devices, each list ending with the computer's own device.
    void getAllDevices(std::vector<VelmorTarn::ITarnDevice*>& devices);
    void clearUnconnectedDevices();

    // Word clock: every device but the streaming driver gets "WordClockMaster" "On" or "Off".
    void setDevicesClockMaster(bool on);

    // The hand-off file ends empty; a failure is only traced.
    void SaveNoConfigurationForExtensions();
    // Re-reads the preset metadata that a load left on the primary bus manager.
    void setMetadata();
    // Called on every bus change, after the bus managers brought their device lists up to date: a preset whose
    // devices are no longer all there is withdrawn.
    void busChangeEvent();
    // Publishes, through the application properties, whether a multi-device preset holds; presetInvalid also
    // rewrites the bus's metadata as no preset.
    void presetValid();
    void presetInvalid();
    // The preset flag: a valid multi-device preset is loaded.
    bool isPresetLoaded() const { return m_metadataHelper.isMultidevice(); }

    // The container's own observer on the bus-change subject: it runs before every observer registered later.
    class BusEventObserver : public VelmorTarn::Observer {
    public:
        explicit BusEventObserver(CTarnBusContainer* owner) : Observer(nullptr, true), m_owner(owner) {}
        void event() override { m_owner->busChangeEvent(); }

    private:
        CTarnBusContainer* m_owner;
    };

    // The Devices menu registers its observer here (at the end) and stores itself in m_connectionMenu when it
    // attaches.
    SubjectMux m_busChangeMux;
    ConnectionMenu* m_connectionMenu = nullptr;

private:
    CPlugInManager m_plugInManager;
    std::vector<VelmorTarn::ITarnBusManager*> m_busManagers;
    VelmorTarn::ITarnDevice* m_streamingDriver = nullptr;
    VelmorTarn::ITarnDevice* m_clockMaster = nullptr;
    VelmorTarn::ItCMS* m_cms;
    CouplaProperties* m_properties = nullptr;
    MetadataHelper m_metadataHelper;
    bool m_loading = false;
    BusEventObserver m_busEventObserver;
};
