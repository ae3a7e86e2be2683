// The menu application's model and controller over the enabler: it takes the bus managers from the service and
// owns them, merges their bus-change subjects into one that the rest of the application observes, knows the
// computer's streaming driver and the word-clock master, sets the network's sample rate, and at its end keeps or
// drops the last configuration and empties the hand-off file the other applications read.
#pragma once

#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QObject>
#include <QString>
#include <QUuid>

#include "BusChanges.h"
#include "CPlugInManager.h"
#include "FireWireInterfaces.h"
#include "MacTypes.h"
#include "MetadataHelper.h"
#include "NetworkSending.h"
#include "PutBack.h"
#include "Subject.h"
#include "SubjectMux.h"

namespace VelmorTarn {
class ITarnBusManager;
class ITarnDevice;
class ITarnPlug;
class ItCMS;
}  // namespace VelmorTarn

class ChannelMap;
class ConnectionMenu;
class CouplaProperties;
class NetworkEnd;

// The application-property key through which the property dialogs learn that a multi-device preset holds.
extern const std::string g_strDisableChanSelectionControls;

class CTarnBusContainer : public QObject {
    Q_OBJECT

public:
    // Takes the service's bus managers and starts the network disconnected, every device a word-clock slave, at
    // the rate the studio runs at (setInitialSampleRate). Throws what the service throws; without a bus manager,
    // ETarnCommsException.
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
    // The rates a change of the network's rate can take, ascending: those every connected device runs at (a device
    // that names no rate restricts nothing), or, with none connected, every rate a device of the network runs at.
    // A device that is not connected does not restrict them: it runs at what it is set to when it is connected.
    std::vector<UInt32> getSelectableSampleRates();
    UInt32 getSampleRate();
    // Disconnects the connected devices in their connection order, sets the rate and connects them again.
    void setSampleRate(UInt32 rate);
    // The network's rate at start: the one most devices of the studio run at (of equally many, the lowest; 44100
    // when no device names one), set on every bus manager without setting any device to it.
    void setInitialSampleRate();
    // Appends every bus manager's live devices, each list ending with the computer's own device.
    void getAllDevices(std::vector<VelmorTarn::ITarnDevice*>& devices);
    // The devices on the computer's other FireWire interfaces, which the application does not manage.
    std::vector<VelmorTarn::UnmanagedDevice> devicesOnOtherInterfaces();
    // Whether the network went (the controller of the primary bus manager's interface was terminated): its
    // devices are gone from the Devices menu, which the container told at once.
    bool networkGone() const { return m_networkGone; }
    // Whether the FireWire network is still there: its end was not heard and the computer still lists a controller.
    bool networkPresent() const;
    void clearUnconnectedDevices();

    // Connecting a device to the computer: its selected audio channels, its MIDI plugs and its word clock are
    // joined to plugs the streaming driver makes for them, on computer streams of this connection's own (the
    // stream indexes name those), beside the devices already connected. A failure takes this device's links to
    // the computer down again (the whole network only when that fails too) and reaches the caller.
    void connectDeviceToStreamingDriver(VelmorTarn::ITarnDevice* device, VelmorTarn::ITarnDevice* streamingDriver,
                                        bool unused, unsigned int audioStream, unsigned int midiStream);
    // One direction of audio: the channels selected in the map, in its order. Only the first plug of the first
    // batch restarts the device. A failure deletes the driver plugs made so far.
    void enumAndCreatePlugsWithChannelMap(VelmorTarn::ITarnDevice* device, VelmorTarn::ITarnDevice* streamingDriver,
                                          bool input, unsigned int stream, UInt32 plugType, UInt32 dataType,
                                          ChannelMap* map, bool firstBatch);
    // One direction of one plug type: every plug, or the plugs from first up to (not including) count.
    void enumAndCreatePlugs(VelmorTarn::ITarnDevice* device, VelmorTarn::ITarnDevice* streamingDriver, bool input,
                            unsigned int stream, UInt32 plugType, UInt32 dataType, unsigned int first,
                            unsigned int count, bool all);
    // Whether the device sends its first audio and first MIDI plug in one isochronous stream.
    bool isIsochChanShared(VelmorTarn::ITarnDevice* device);

    // The word-clock master: the one the bus names, else the last one set.
    VelmorTarn::ITarnDevice* getClockMaster();
    // Reconnects the connected devices with the new master.
    void setClockMaster(VelmorTarn::ITarnDevice* master);
    // Every device but the streaming driver gets "WordClockMaster" "On" or "Off".
    void setDevicesClockMaster(bool on);
    // Joins the master's first clock output to the slave's first clock input and checks that both took their
    // roles (1020: the slave still claims the clock; 1022: the master runs at another rate). Without either
    // plug, ETarnDeviceInvalidPlug. A link refused is taken down again, and its master given back the role it
    // reported before ("Off" stays "Off").
    void connectClockPlugs(VelmorTarn::ITarnDevice* master, VelmorTarn::ITarnDevice* slave);
    // The same from the master's clock output with that plug id.
    void connectClockPlugs(VelmorTarn::ITarnDevice* master, UInt32 sourcePlugId, VelmorTarn::ITarnDevice* slave);
    // Takes that clock link down again; nothing without either plug.
    void disconnectClockPlugs(VelmorTarn::ITarnDevice* master, VelmorTarn::ITarnDevice* slave);
    // The clock of a device being joined while a device is the master: the computer has one clock input, so the
    // first device joined clocks the computer and every later one follows the clock the computer follows. Returns
    // the device whose clock it follows by a link made here; null when it clocks the computer, or already follows
    // a clock.
    VelmorTarn::ITarnDevice* joinExternalClock(VelmorTarn::ITarnDevice* device,
                                               VelmorTarn::ITarnDevice* streamingDriver);

    // A device left without a word clock: the device whose clock it followed was disconnected, and no other clock
    // could be given to it, for the cause given (why its link was refused; for the computer, why the first device
    // tried as its clock, the one a join would have made its clock, could not be).
    struct ClockLoss {
        VelmorTarn::ITarnDevice* device;
        std::exception_ptr cause;
    };
    // Disconnecting: a device from the computer only, from every peer, or the whole network.
    void disconnectFromStreamingDriver(VelmorTarn::ITarnDevice* device, VelmorTarn::ITarnDevice* streamingDriver);
    void findAndDisconnectPlugs(VelmorTarn::ITarnDevice* device, VelmorTarn::ITarnDevice* peer, bool input);
    // The devices that followed the device's word clock and stay connected then follow a clock again, as a join
    // gives them one: under a device's clock the first of them in the connection order clocks the computer and the
    // others follow it; a computer that followed it alone follows the first connected device on a clock of its own.
    // Returns those left without a clock, the computer among them.
    std::vector<ClockLoss> disconnectFromAll(VelmorTarn::ITarnDevice* device,
                                             VelmorTarn::ITarnDevice* streamingDriver);
    // Never fails over the service's disconnect; afterwards the preset is withdrawn, the Devices menu shows every
    // device disconnected and the hand-off file is written. Where the service's disconnect failed, each device is
    // asked then (readNetwork): returns those that do not answer, by GUID, which may still be sending.
    std::vector<UInt64> disconnectAll();
    // The person's own disconnection is done (Devices > Disconnect all, a device's Disconnect): where it left the
    // computer with nothing connected, the end drops the last configuration, unless something is connected again.
    void personDisconnected();
    void restoreDevicesInitialSelChannels();

    // Configurations: the last one (at start), a file or template (the File menu, the presets), a file saved.
    // The start-up restore keeps the network as it is first (keepNetwork); a load of a file leaves that to its
    // caller, which disconnects the network itself before it loads.
    void loadLastConfiguration();
    void loadConfiguration(const QString& path, bool isTemplate);
    // What every device of the network says of its output, each asked once (VelmorTarn::NetworkSending), again where
    // a bus change kept devices from answering (readAsTheBusIs): read before a load changes anything, and passed on
    // to whatever of the load needs it, so that no device is asked twice.
    VelmorTarn::NetworkSending readNetwork();
    // "Did not answer: " and the devices of those GUIDs, each named as a refusal names a device, with its GUID.
    QString silentText(const std::vector<UInt64>& guids);
    // Keeps the network as it is, to be put back should a load that disconnects it fail, and tells from the reading
    // what other programs left sending on it (VelmorTarn::LeftSending), for the put-back to tell what the load
    // stopped of it.
    void keepNetwork(const VelmorTarn::NetworkSending& reading);
    // What a load that failed (a file's, or the start-up restore) left on the network, as its window says it.
    struct AfterFailedLoad {
        // The put-back of the network kept before the load; none where nothing was kept, or where the network had
        // stopped answering before it could be put back. Its othersStopped are told from the reading after it.
        std::optional<VelmorTarn::PutBack> putBack;
        // The FireWire network stopped answering: during the load, or during the put-back once it had begun.
        bool fellSilent = false;
        // Whether the load had reached the network: the network was kept to be put back, and the service was
        // handed the load. A network that had stopped answering before is changed by nothing.
        bool loadReachedTheNetwork = false;
        // Read once after the put-back while the network answered (VelmorTarn::NetworkSending), other programs'
        // streams left running aside: the devices that still send, and those that did not answer; by GUID.
        std::vector<UInt64> stillSending;
        std::vector<UInt64> didNotAnswer;
        // Where the network fell silent: the devices this application's last word to them left sending, by GUID.
        std::vector<UInt64> leftSending;
    };
    // After a load that failed: puts back the network kept, where the network still answers (the enabler's
    // putNetworkBack: every device still on the bus as it was, the others named), takes it as a load takes its file
    // (the clock master, the connection order, the preset state), reads what the devices say once (what still
    // sends, and of what other programs had left sending what the load stopped) and writes the hand-off file. Never
    // throws: a put-back that cannot be made failed.
    AfterFailedLoad putNetworkBack();
    // What the load's failure window says of it, a line each: the network as it was; each device that could not be
    // put back and why, then that the rest was; that the network could not be put back and what still sends, or that
    // it now holds no connections; where the network stopped answering, how far the load or its put-back had got and
    // the devices last left sending; whatever the outcome, the devices that did not answer once the put-back had
    // ended, those named above aside. Empty where nothing was kept and nothing sends, or the network held no
    // connections and holds none now.
    QString afterFailedLoadText(const AfterFailedLoad& after);
    // Why a save did not write the file: this process may not write a file there (it is locked or read-only), or
    // may write but not read it where saving needs both (write-only); or the write failed for another cause, which
    // the system's error number tells (a full disk, a read-only one, a folder that is gone: WriteFailure.h); or the
    // FireWire network is gone and no configuration of it was read while it was there.
    struct SaveRefusal {
        enum class Why { None, LockedOrReadOnly, WriteOnly, NotWritten, NetworkGone };
        Why why = Why::None;
        int error = 0;  // NotWritten: the errno of the write that failed
    };
    // False, after a trace, when the live configuration could not be written to the file; `refusal`, when given,
    // then says whether and why. After the FireWire network went, the configuration written is the one last read
    // while it was there, when there is one: it is read again after every change the application makes to the
    // network (loads, connections, disconnections, the rate and the clock master), so it is the network as it was.
    bool saveConfiguration(const QString& path, SaveRefusal* refusal = nullptr);
    // Why a configuration or template file cannot be loaded onto the network as it is now: the enabler's code the
    // load would end with (1021 for a file the service refuses: unreadable, not UTF-8, holding a NUL character, not
    // a configuration, values no network takes; 1002 for devices of the network that did not answer the reading,
    // which the load's disconnection would fail on; 1019 for devices it names that are not on the bus; else 1018
    // for devices on the bus it gives a place that cannot run at its rate) and the reason in words a person can act
    // on, the devices silent, missing and those that cannot run at the rate each said. None when the file can be
    // loaded.
    struct LoadRefusal {
        ETarnCode code;
        QString why;
    };
    std::optional<LoadRefusal> refusalOf(const QString& path, bool isTemplate,
                                         const VelmorTarn::NetworkSending& reading);
    // For a load that failed with 1019 all the same (the bus changed meanwhile): the file's devices that are not
    // on the bus now, as refusalOf names them; empty when it cannot tell.
    QString missingDevicesOf(const QString& path, bool isTemplate);
    // For a load that failed with 1018: the device the service names as not running at the file's rate, as
    // missingDevicesOf names devices; empty when the service names none.
    QString rateRefusedBy(VelmorTarn::ITarnDevice* device);
    // For a load that failed with 1002: the device the service names as the one it could not communicate with, as
    // missingDevicesOf names devices ("Failed on: ..."), or where a bus reset interrupted the load, that it did, and
    // the device it was setting up then where the service names one; empty when it names none and no bus reset was
    // why.
    QString unreachableWhy(VelmorTarn::ITarnDevice* device);
    // The hand-off file holds the live configuration, or nothing when it cannot be written.
    void SaveConfigurationForExtensions();
    // The hand-off file ends empty; a failure is only traced.
    void SaveNoConfigurationForExtensions();
    // Re-reads the preset metadata that a load left on the primary bus manager.
    void setMetadata();
    // Called on every bus change, after the bus managers brought their device lists up to date: the joins a bus
    // reset overtook are withdrawn, a preset whose devices are no longer all there is withdrawn, and the devices
    // whose streams the change stopped are disconnected (takeDownStoppedStreams).
    void busChangeEvent();
    // What the bus change being heard stopped and this container took down (VelmorTarn::StoppedStreams: the devices
    // whose streams did not start again after it and why, and those disconnected for them), for the Devices menu to
    // tell once it lists the devices as they are: given once, none where it stopped nothing.
    std::optional<VelmorTarn::StoppedStreams> takeStoppedStreams() {
        return std::exchange(m_stoppedStreams, std::nullopt);
    }
    // Publishes, through the application properties, whether a multi-device preset holds; presetInvalid also
    // rewrites the bus's metadata as no preset. Each, and setMetadata, signals presetStateChanged.
    void presetValid();
    void presetInvalid();
    // The preset flag: a valid multi-device preset is loaded.
    bool isPresetLoaded() const { return m_metadataHelper.isMultidevice(); }
    // The name of the preset the live configuration came from (without its extension); empty when none.
    const QString& presetName() const { return m_metadataHelper.presetName(); }
    // True while a configuration is being loaded.
    bool isLoading() const { return m_loading; }
    VelmorTarn::ITarnDevice* streamingDriver() const { return m_streamingDriver; }
    const std::vector<VelmorTarn::ITarnBusManager*>& busManagers() const { return m_busManagers; }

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

signals:
    // Whether a multi-device preset holds may have changed (isPresetLoaded, presetName).
    void presetStateChanged();

private:
    // Hears the end of the network from now on (NetworkEnd.h).
    void watchTheNetworksEnd();
    // The devices of those GUIDs on the bus, each named with its GUID (deviceText), joined by commas.
    QString devicesText(const std::vector<UInt64>& guids);
    // Why a device of the kept network could not be put back, as it reads now: one that had left the bus may be
    // back by the time the person reads it.
    QString notPutBackWhy(const VelmorTarn::DeviceNotPutBack& left);
    // The devices this application's last word left sending, by GUID: all it can tell of a silent network.
    std::vector<UInt64> devicesLeftSending();
    // The configuration to save: the live one, kept as the network's last; after the network went, with
    // keptWhenGone, the one kept. Throws what the service throws when there is none.
    std::string configurationToSave(bool keptWhenGone);
    // saveConfiguration; only with keptWhenGone does a save after the network went write the configuration kept.
    bool writeConfiguration(const QString& path, SaveRefusal* refusal, bool keptWhenGone);
    // The computer's streams of the connection being made, by direction and key (toward the device, where the
    // computer sends: a stream index; from the device: the device's own stream); none (kNoStreamNumber) until the
    // first plug of the stream lets the computer pick it.
    UInt32& driverStream(bool towardDevice, unsigned int stream);
    // The computer's stream for a device plug: toward a device input, the stream index's; from a device output,
    // the one for the device stream that carries the plug.
    UInt32& driverStreamFor(VelmorTarn::ITarnPlug* devicePlug, bool input, unsigned int stream);
    // After a failed connection: the device's links to the computer, the clock output made for it (when it has
    // one) and the link from the clock it was made to follow (followed; null: none) go, the device gets back the
    // rate it ran at before (ownRate; 0: none), the hand-off file follows.
    void withdrawFromStreamingDriver(VelmorTarn::ITarnDevice* device, VelmorTarn::ITarnDevice* streamingDriver,
                                     UInt32 clockPlug, VelmorTarn::ITarnDevice* followed, UInt32 ownRate);
    // The steps of that withdrawal; a failure leaves as it came.
    void takeJoinBack(VelmorTarn::ITarnDevice* device, VelmorTarn::ITarnDevice* streamingDriver, UInt32 clockPlug,
                      VelmorTarn::ITarnDevice* followed, UInt32 ownRate);
    // The withdrawals of joins that a bus reset overtook, made now that the bus manager has claimed the devices
    // again (a device that left the bus took its links with it).
    void withdrawOwedJoins();
    // After a bus change: a device still connected whose streams did not start again (another bus client took the
    // room its streams held before they took it again, or it did not answer) is disconnected from all, so that no
    // entry shows a link that no longer runs and no input listens where nothing of the network sends; where the
    // computer's own streams did not start again, no link of the network runs, and the whole network is disconnected.
    // The hand-off file then holds what runs. Nothing while a load runs: the load answers for the network.
    void takeDownStoppedStreams();
    // The service's disconnection of the whole network and what follows it here: the preset withdrawn, each
    // device's channel selection put back where a preset set it. Whether the service disconnected every device.
    bool disconnectNetwork();
    // Disconnects the connected devices in their connection order, makes the change, and connects them again; the
    // hand-off file then holds the network as the change left it.
    void withConnectedDevicesAway(const std::function<void()>& change);
    // The devices, the computer among them, whose clock input follows one of the device's clock outputs.
    std::vector<VelmorTarn::ITarnDevice*> clockFollowersOf(VelmorTarn::ITarnDevice* device);
    // The followers of a device that went that are still connected and follow no clock now, the computer among
    // them, are given one as a join gives it, in the connection order; returns those that could not be given one.
    std::vector<ClockLoss> clockAgain(const std::vector<VelmorTarn::ITarnDevice*>& followers,
                                      VelmorTarn::ITarnDevice* streamingDriver);
    // Links the master's clock to the slave's clock input as a join does (a link refused leaves nothing behind).
    // Null when linked, else the failure.
    std::exception_ptr linkClock(VelmorTarn::ITarnDevice* master, VelmorTarn::ITarnDevice* slave);
    // The devices of the network, those connected first in the order they were connected, the computer's not.
    std::vector<VelmorTarn::ITarnDevice*> devicesInConnectionOrder();
    // After a load of the configuration succeeded: the clock master is the one the bus names now, and the devices
    // it joined come next in the connection order, in the order it lists them (substitute: spares stood in).
    void tookLoadedNetwork(const std::string& configuration, bool substitute);
    // Runs a load; a failure withdraws the preset and leaves as it came.
    template <class Load>
    void withdrawingPresetOnFailure(Load load);
    // Runs a load marked as loading; however it ends, the hand-off file then holds what the network holds (a load
    // that failed leaves it disconnected), and a failure leaves as it came.
    template <class Load>
    void handingOffAfter(Load load);

    CPlugInManager m_plugInManager;
    std::vector<VelmorTarn::ITarnBusManager*> m_busManagers;
    VelmorTarn::ITarnDevice* m_streamingDriver = nullptr;
    VelmorTarn::ITarnDevice* m_clockMaster = nullptr;
    VelmorTarn::ItCMS* m_cms;
    CouplaProperties* m_properties = nullptr;
    MetadataHelper m_metadataHelper;
    bool m_loading = false;
    bool m_networkGone = false;
    // Whether the computer holds nothing because the person disconnected it (Devices > Disconnect all, or the last
    // connected device's Disconnect), with nothing connected since. Only then does an end with nothing connected drop
    // the last configuration: a failure that leaves nothing connected (a load whose put-back found no room, a restore
    // that failed, a device that left the bus) is no choice of the person's, and the next start restores it.
    bool m_emptiedByThePerson = false;
    BusEventObserver m_busEventObserver;
    std::unique_ptr<NetworkEnd> m_networkEnd;  // made once the bus managers are, gone before them
    std::map<std::pair<bool, unsigned int>, UInt32> m_driverStreams;
    // The live configuration as last read while the network was there; none while it cannot be read.
    std::optional<std::string> m_lastLiveConfiguration;
    // The network as keepNetwork found it (empty where it could not be read), until it is put back.
    std::optional<std::string> m_kept;
    // What other programs had left sending when the network was kept, until it is put back; and as the container
    // was made, before it disconnected everything, for the start-up restore.
    VelmorTarn::LeftSending m_leftSending;
    VelmorTarn::LeftSending m_leftSendingAtStart;
    // While the connected devices are away for a change: every one of them goes and joins again afterwards, so none
    // is given another clock in between.
    bool m_connectedDevicesAway = false;
    // A failed join whose links to the computer could not be taken down: a bus reset overtook it, and until the bus
    // change is heard the devices answer only the new generation, which the enabler does not address yet. Devices by
    // GUID, as the bus manager may replace them.
    struct OwedWithdrawal {
        UInt64 device;
        UInt32 clockPlug;
        std::optional<UInt64> followed;
        UInt32 ownRate;
    };
    std::vector<OwedWithdrawal> m_owedWithdrawals;
    // What the bus change being heard stopped and took down, until the Devices menu tells it.
    std::optional<VelmorTarn::StoppedStreams> m_stoppedStreams;
};
