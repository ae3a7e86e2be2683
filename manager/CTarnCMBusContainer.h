// The connection manager's hold on the enabler. While a container exists the process holds one reference to the
// service object, and the bus managers the service made; between two containers the other applications of the
// system may use the network. The core watches the bus managers' bus changes through one mux.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ApplicableConfiguration.h"
#include "BusChanges.h"
#include "FireWireInterfaces.h"
#include "MacTypes.h"
#include "PutBack.h"
#include "SubjectMux.h"

class CPlugInManager;

namespace VelmorTarn {
class ITarnBusManager;
class ITarnDevice;
class ItCMS;
}  // namespace VelmorTarn

class CTarnCMBusContainer {
public:
    // Takes a service reference and lets the service make the bus managers. Throws the enabler's failures; a
    // service that finds no bus fails with ETarnCantOpen, a computer without a FireWire network at all with
    // ETarnNetworkGoneException, a network another program holds with ETarnNetworkHeldException and a stream device
    // that failed otherwise with ETarnStreamDeviceFailedException. A failed construction gives everything back.
    CTarnCMBusContainer();
    virtual ~CTarnCMBusContainer();
    CTarnCMBusContainer(const CTarnCMBusContainer&) = delete;
    CTarnCMBusContainer& operator=(const CTarnCMBusContainer&) = delete;

    // Whether the computer's streaming driver has connections.
    virtual bool isConnected();
    // Appends every device of every bus manager, in order.
    virtual void getAllDevices(std::vector<VelmorTarn::ITarnDevice*>& devices);
    // The devices on the computer's other FireWire interfaces, which the manager does not manage.
    virtual std::vector<VelmorTarn::UnmanagedDevice> devicesOnOtherInterfaces();
    // Applies the configuration file at `path` (a template when asTemplate). The devices of the file that are not
    // on the network, and for which no device present stands in, are left out: the others are restored and
    // connected. A file that cannot be read, is not XML or is not a configuration the service would apply fails
    // with ETarnFileOperationException (1021) before anything changes; so does, with ETarnDevicesSilentException,
    // a load on a network whose devices do not all answer when it is read first (NetworkSending): the load stops
    // every device. The service's failures pass on, and the service has then disconnected the network, which
    // putNetworkBack puts back.
    virtual void loadConfiguration(const std::string& path, bool asTemplate);
    // After a load that failed: puts back the network as it was before that load disconnected it (the enabler's
    // putNetworkBack: every device still on the bus as it was, the others named) and says what it did. None
    // (std::nullopt) where no load failed after it disconnected the network since the last put-back. Never throws:
    // a put-back that cannot be made failed. The network as this container holds it is what is kept: the links
    // another program left running among the devices are no connections of it, and cannot be put back; the
    // devices that sent on them when the load began and no longer do are the put-back's othersStopped.
    virtual std::optional<VelmorTarn::PutBack> putNetworkBack();
    // Why a device was not put back, in words that stay true while the person reads them (VelmorTarn::
    // notPutBackWhyNow): a device that had left the bus may be back by then.
    std::string notPutBackWhy(const VelmorTarn::DeviceNotPutBack& left);
    // Whether the last load that failed had handed the file to the service, which disconnects the network before it
    // restores the file (and what it changed is then put back, or not known): until putNetworkBack.
    bool loadReachedTheNetwork() const { return m_kept.has_value(); }
    // The devices (the computer's own aside) whose output may transmit on what this program started, as the enabler
    // knows without a word to them (VelmorTarn::outputMayTransmit): once the network has fallen silent, what this
    // program left it sending.
    std::vector<UInt64> outputsLeftRunning();
    // What loading the configuration file at `path` the same way would do with the network's devices (the
    // computer's own aside), as the enabler's restore pairs them: which it leaves as they are, and which it gives
    // the place of a device the file connects to the computer; none (std::nullopt) when the file cannot be read or
    // is not a configuration the enabler can apply. Throws as the enabler throws when a device goes away meanwhile.
    virtual std::optional<VelmorTarn::BusDevicePairing> pairingWithTheBus(const std::string& path, bool asTemplate);
    // The device the enabler blamed for its last failure, or null.
    VelmorTarn::ITarnDevice* offendingDevice();
    // Whether a bus reset interrupted the last load (VelmorTarn::busResetInterruptedTheLoad); read before the
    // put-back, as offendingDevice is.
    bool busResetInterruptedTheLoad();
    // Writes the live configuration to `path`; false (never an exception) when it cannot, said on standard error
    // with the file's name when the file is locked or read-only, or write-only where saving it needs to read it.
    virtual bool saveConfiguration(const std::string& path);
    // Disconnects everything and withdraws the preset; never throws.
    virtual void disconnectAll();
    // After a bus change: what it stopped is taken down (the enabler's stoppedStillConnected and
    // takeDownStoppedStreams: the devices still connected whose streams did not start again are disconnected from
    // all their peers, or, where the computer's own streams stopped, the whole network) and the preset withdrawn.
    // What was taken down; none where the change stopped nothing still connected. Never throws.
    virtual std::optional<VelmorTarn::StoppedStreams> takeDownStoppedStreams();
    // Tells the property dialogs that no preset holds their channel selections any more.
    void presetInvalid();

    // Gives the MIDI ports of the computer's network device the names of that device's MIDI plugs.
    void fixUpMidiPlugNames(VelmorTarn::ITarnDevice* device);
    // Clears the changed flag, fixes the names for every bus manager's streaming driver, restarts MIDI when a
    // name changed, and answers whether one did.
    bool midiPortNamesCheckTimer();

    SubjectMux& busChangeMux() { return m_busChangeMux; }

    // Whether the computer has a FireWire network to manage: a FireWire controller in its registry. Its studio's
    // going takes it away.
    static bool networkPresent();

protected:
    // For stand-ins in tests: a container that holds nothing and overrides the operations above.
    struct Unattached {};
    explicit CTarnCMBusContainer(Unattached) {}

private:
    void release();
    static void deleteBusMgr(VelmorTarn::ITarnBusManager* busManager);

    CPlugInManager* m_plugInManager = nullptr;
    std::vector<VelmorTarn::ITarnBusManager*> m_busManagers;
    SubjectMux m_busChangeMux;
    VelmorTarn::ITarnDevice* m_streamingDriver = nullptr;
    VelmorTarn::ItCMS* m_cms = nullptr;
    bool m_midiNamesChanged = false;
    // The network as the last load that disconnected it found it (empty where it could not be read), until it is
    // put back or the load succeeds.
    std::optional<std::string> m_kept;
    // What other programs had left sending when the network was kept, for the put-back to tell what the load
    // stopped of it.
    VelmorTarn::LeftSending m_leftSending;
};
