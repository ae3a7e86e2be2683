// The root of the device model of one FireWire bus. It opens the bus and its interface, holds the computer's
// own device and one device, with its transporter plug-in, for every other node it could claim, keyed by GUID,
// and keeps that map in step with the bus: after every bus change it claims new nodes, claims the known ones
// again (they keep their objects, plugs and connections and are restarted) and removes the ones that left or
// that another computer took. It keeps the network-wide settings: sample rate, bus speed, nickname,
// placeholders of a restored configuration, the applications' metadata, the saved device order and the device
// that a failed restore named, and it decides which device is the word-clock master.
#pragma once

#include <iosfwd>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "BusChanges.h"
#include "CAutoOpener.h"
#include "CRemoteable.h"
#include "CTarnBus.h"
#include "CTarnInterface.h"
#include "CTarnPCDevice.h"
#include "HeldForSilentDevices.h"
#include "IEEE1394Objects.h"
#include "ITarnBusManager.h"
#include "MacTypes.h"
#include "RestorableBusManager.h"
#include "Subject.h"
#include "TarnSentinels.h"
#include "WritableBusManager.h"

class CPlugInManager;
class CTarnDevice;
class DeviceOrder;

class CTarnTransporter;

class CTarnBusManager : public VelmorTarn::ITarnBusManager,
                        public CRemoteable,
                        public WritableBusManager,
                        public RestorableBusManager {
public:
    // One remote device of the map, with the node it was made for.
    class DeviceData {
    public:
        DeviceData(CTarnDevice* device, IEEE1394DeviceObject* deviceObject, UInt64 guid);
        CTarnDevice* getDevice() const { return m_device; }
        IEEE1394DeviceObject* getDeviceObject() const { return m_deviceObject; }
        UInt64 getGUID() const { return m_guid; }
        // The device's new rate; a device that refuses it is left as it is.
        void setSampleRate(unsigned int rate);

    private:
        friend class CTarnBusManager;
        CTarnDevice* m_device;  // owned by the bus manager
        IEEE1394DeviceObject* m_deviceObject;
        UInt64 m_guid;
        UInt32 m_seen = 0;
    };

    // Runs the device-map update on every bus change, before any client observer.
    class BusResetObserver : public VelmorTarn::Observer {
    public:
        BusResetObserver(VelmorTarn::Subject* subject, CTarnBusManager* owner);
        void event() override;

    private:
        CTarnBusManager* m_owner;
    };

    // Opens the bus and interface (1009), makes the computer's device (1015 when the kernel stream device
    // cannot be opened) and a device for every node that can be claimed; nodes that cannot are left out. 1002
    // when the bus's nodes cannot be listed.
    CTarnBusManager(IEEE1394InterfaceObject* interfaceObject, IEEE1394BusObject* busObject,
                    CPlugInManager* plugInManager, VelmorTarn::ItCMS* service);
    ~CTarnBusManager() override;

    // VelmorTarn::ITarnObject
    std::string getID() override;
    VelmorTarn::Subject* getSubject() override;
    VelmorTarn::ITarnOpaqueMetadataContainer* getMetadataContainer() override;
    VelmorTarn::ITarnOpaqueMetadataContainer* detachMetadataContainer() override;
    void setMetadataContainer(VelmorTarn::ITarnOpaqueMetadataContainer* container) override;

    // VelmorTarn::ITarnBusManager
    std::ostream& debug(std::ostream& out) override;
    VelmorTarn::ITarnDevice* getConnectionManagerDevice() override;
    void getDeviceList(std::vector<VelmorTarn::ITarnDevice*>& devices, bool withPlaceholders) override;
    VelmorTarn::Subject* getBusChangeSubject() override;
    void forceRecache() override;
    std::vector<UInt32> getAvailableSampleRates(bool intersect) override;
    void setSampleRate(UInt32 rate) override;
    void setBusManagerSampleRate(UInt32 rate) override;
    // The rate last set; until one is set, the rate most of the devices ran at when the bus manager was made (of
    // rates equally many ran at, the lowest), 48000 when none names a rate.
    UInt32 getSampleRate() override;
    void setNickname(std::string nickname) override;
    std::string getNickname() override;
    void addPlaceholderDevices(std::vector<VelmorTarn::ITarnDevice*>& devices) override;
    void destroyAllPlaceholderDevices() override;
    VelmorTarn::ITarnDevice* getClockMaster() override;
    VelmorTarn::ItCMS* getItCMS() override;
    void clearUnconnectedDevices() override;
    void setIDeviceObject(VelmorTarn::ITarnDevice* device) override;
    VelmorTarn::ITarnDevice* getIDeviceObject() override;

    // IRemoteable: the XML declaration alone, with a terminating zero.
    std::vector<char> serialiseToXML() override;

    // WritableBusManager
    DeviceOrder* getDeviceOrder() override;
    OSStatus getBusGeneration(UInt32* generation) override;

    void busReset();
    // The bus-change subject was raised: the device map is brought up to date (busReset), unless the bus is still in
    // the generation a change heard ahead of its notification (hearBusChangeNotHeard) was handled in: each bus
    // generation is handled once.
    void busChangeNotified();
    void updateDeviceMap();
    // A bus change not heard yet (the bus moved on to another generation while its notification waits on a run
    // loop that has not run, such as the enabler's thread's while a worker holds the objects on loan) is heard now:
    // the device map is brought up to date as at a bus reset. The notification still comes, and tells the
    // program's own observers of the bus change. Whether there was one.
    bool hearBusChangeNotHeard();
    // Claims again, without a bus reset, every device left unavailable because a stop of it failed while it did not
    // answer (it is not driven until it is claimed again), and the devices of `failed` (by GUID: a put-back's whose
    // own step failed; a moment's silence may have left what the transporter knows of them untrue): the claim reads
    // each again, and one that answers now is driven again, with what its transporter still holds for it; one that
    // does not stays listed and unavailable. A failure is traced.
    void claimDevicesAgain(const std::set<UInt64>& failed = {});
    // Asks a device left unavailable (a stop of it went unanswered) whether it answers now, by claiming it again:
    // one that answers is driven again at once, without waiting for a bus reset: its plugs read as it answers, the
    // stop it is owed sent where no connection uses its output, and the directions its connections use started
    // again. Whether it answered; false for a device the map does not drive (a placeholder, the computer's).
    bool takeBackIfItAnswers(CTarnDevice* device);
    // Makes, claims and opens the device of one node and files it in the map; 1002 when the node cannot be
    // claimed or opened, the device's own failure when it cannot be made.
    DeviceData* buildTransporterAndDeviceDataObject(IEEE1394DeviceObject* deviceObject);
    // The computer's own node: the connection-manager device stands for it, and its ROM names no transporter,
    // so it is never read for one.
    bool isComputersNode(IEEE1394DeviceObject* deviceObject);
    void clearDeviceMap();
    // The slowest of the connected devices, the paths to them and the computer, set on every device when it
    // changed. A speed at which a device's streams find no bandwidth is not set: 1005, with every device as it was.
    void calcAndSetBusSpeed();
    // RestorableBusManager: the same speed set on every device whether or not it changed, so that a device that
    // came up at another speed streams at the bus's. A device that refuses it is left as it is.
    void giveBusSpeedToEveryDevice() override;
    bool deviceIsClockMaster(VelmorTarn::ITarnDevice* device);
    // Writes the device's names and plugs with their connections to standard output.
    void debugDevice(VelmorTarn::ITarnDevice& device);
    // RestorableBusManager: takes ownership; the order held before is deleted.
    void setDeviceOrder(DeviceOrder* order) override;

    // The devices the last handling of a bus change could not start again and that have not started since, the
    // computer's own device among them, as the map lists them now (BusChanges.h).
    std::vector<VelmorTarn::StoppedAtBusChange> stoppedAtBusChange();
    // A device started: it is no longer one that a bus change stopped.
    void startedAgain(const CTarnDevice* device);

    // The channels the outputs that have connections are on, the computer's among them, one bit per channel as in
    // the resource manager's registers: their listeners listen there, whether the output runs now or not.
    UInt64 channelsConnectionsUse();

    // For the FireWire operations of the service and for tests.
    CTarnBus* getBus() { return &m_bus; }
    CTarnInterface* getInterface() { return &m_interface; }
    UInt32 getBusSpeed() const { return m_busSpeed; }
    const std::map<UInt64, DeviceData*>& getDeviceMap() const { return m_deviceMap; }

private:
    // Stops a device's output that runs with no output connection (after a bus change).
    static void stopUnusedOutput(CTarnDevice* device);
    // Stops a device's input that runs with no input connection (after a bus change).
    static void stopUnusedInput(CTarnDevice* device);
    // Claims a known device again; on success (0) it is available and reads its plugs again. The claim's status,
    // with its claim cleared, when it does not take it (kTarnDeviceNotOurs: another computer holds it).
    static OSStatus claimAgain(CTarnTransporter* device);
    // A device the map lets go of while it does not answer: what its output may still send on stays taken
    // (HeldForSilentDevices), from now on for as long as the device is on the bus and does not answer.
    void keepWhatItMaySend(UInt64 guid, CTarnDevice* device);
    // Before the devices start again after a bus change: what devices that may send and do not answer hold is
    // taken again in the new generation, those the map let go of (on the bus still) and those it lists whose stop
    // is owed, so that no stream of this computer's is put on it.
    void holdWhatSilentDevicesMaySend(const std::set<UInt64>& onTheBus);
    friend std::ostream& operator<<(std::ostream& out, CTarnBusManager& busManager);

    // Erases the entry and deletes its device and record.
    void eraseEntry(std::map<UInt64, DeviceData*>::iterator entry);
    // A device about to be deleted is no longer the one a failure named.
    void forgetIfNamed(VelmorTarn::ITarnDevice* device);
    // Tells the devices a refused speed reached the bus's speed again.
    void putBackBusSpeed(const std::vector<CTarnDevice*>& told);
    // The fastest the device's streams can run: its own maximum speed and, unless it is the computer's, that of
    // the path to it. Both stay as they are until the bus changes, so each device is asked once per bus change.
    UInt32 speedLimitOf(CTarnDevice* device);
    // The bus speed: the slowest of the connected devices, the paths to them and the computer.
    UInt32 connectedBusSpeed();
    // Tells the device the bus speed, or its own limit when that is slower; a device that refuses keeps its own.
    void tellBusSpeed(CTarnDevice* device, UInt32 speed);

    CTarnInterface m_interface;
    CTarnBus m_bus;
    std::map<UInt64, DeviceData*> m_deviceMap;
    CAutoOpener<CTarnBus> m_busOpener;
    CAutoOpener<C1394Interface> m_interfaceOpener;
    CTarnPCDevice m_connectionManagerDevice;
    CAutoOpener<CTarnDevice> m_deviceOpener;
    BusResetObserver m_busResetObserver;
    UInt32 m_busSpeed = 0;
    UInt32 m_sampleRate = 0;
    VelmorTarn::ItCMS* m_service;
    std::vector<VelmorTarn::ITarnDevice*> m_placeholders;
    std::string m_nickname;
    VelmorTarn::ITarnOpaqueMetadataContainer* m_metadataContainer = nullptr;
    DeviceOrder* m_deviceOrder = nullptr;
    // The speed limits asked so far, valid while the bus-change subject's event count is the one noted.
    std::unordered_map<const CTarnDevice*, UInt32> m_speedLimits;
    UInt32 m_speedLimitsAtBusEvent = 0;
    HeldForSilentDevices m_heldForSilent;
    // The bus generation a change heard ahead of its notification was handled in.
    UInt32 m_generationHeardAhead = VelmorTarn::kNoGeneration;
    // What the last handling of a bus change could not start again: a device by GUID, none for the computer's own
    // streams, with the code it failed with.
    struct NotStartedAgain {
        std::optional<UInt64> guid;
        ETarnCode why;
    };
    std::vector<NotStartedAgain> m_stoppedAtBusChange;
};

std::ostream& operator<<(std::ostream& out, CTarnBusManager& busManager);
std::ostream& operator<<(std::ostream& out, CTarnBusManager::DeviceData& data);
// Prints "Rate: " and the rate on standard output.
void debugSampleRate(UInt32 rate);
