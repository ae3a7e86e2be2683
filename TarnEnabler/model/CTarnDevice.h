// One node of the FireWire network as the device model sees it: the base of the computer's own device, of the
// devices driven by transporter plug-ins and of the placeholders of saved devices. A device owns its
// transporter and does little by itself: each operation checks its preconditions, forwards to the transporter
// and turns a refusal into a failure code. Its plugs live in six containers, one per direction (output =
// source, input = destination) and plug type (audio, MIDI, word clock).
#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "CRemoteable.h"
#include "DeviceRunning.h"
#include "ITarnDevice.h"
#include "Subject.h"

class CMetaTransporter;
class CTarnBus;
class CTarnBusManager;
class CTarnPlug;
class CTarnPlugContainer;

namespace VelmorTarn {
class ITarnOpaqueMetadataContainer;
}

class CTarnDevice : public VelmorTarn::ITarnDevice, public CRemoteable {
public:
    // Keeps the plug containers in step with the device's change subject.
    class DevStateChangeObserver : public VelmorTarn::Observer {
    public:
        DevStateChangeObserver(VelmorTarn::Subject* subject, CTarnDevice* device);
        void event() override;

    private:
        CTarnDevice* m_device;
    };

    ~CTarnDevice() override;

    // VelmorTarn::ITarnObject
    std::string getID() override;
    VelmorTarn::Subject* getSubject() override;
    VelmorTarn::ITarnOpaqueMetadataContainer* getMetadataContainer() override;
    VelmorTarn::ITarnOpaqueMetadataContainer* detachMetadataContainer() override;
    void setMetadataContainer(VelmorTarn::ITarnOpaqueMetadataContainer* container) override;

    // VelmorTarn::ITarnDevice
    bool isOpen() const override;
    OSStatus open() override;
    OSStatus close() override;
    UInt32 getConnectionGeneration() override;
    void enumerateNameStrings(std::map<unsigned int, std::string>& names) override;
    std::string getNameString(unsigned int index) override;
    OSStatus setNameString(unsigned int index, const std::string& value) override;
    OSStatus identify(UInt32 count) override = 0;
    void getPlugTypeList(bool isDst, std::vector<UInt32>& types) override;
    std::string getPlugTypeName(UInt32 type) override;
    void getPlugIds(bool isDst, UInt32 type, std::vector<unsigned int>& ids) override;
    UInt32 getNumPlugs(bool isDst, UInt32 type) override;
    VelmorTarn::ITarnPlug* getPlug(bool isDst, UInt32 type, UInt32 plugId) override;
    void disconnect(UInt32, UInt32) override;
    UInt64 getGUID() const override;
    bool isOnline() const override;
    UInt16 getNodeID(UInt32* generation) const override;
    bool canCreatePlugsOnDemand() const override = 0;
    bool isStreamingDriver() const override = 0;
    UInt32 addDynamicPlug(bool isDst, UInt32 isochID, UInt32 plugType, UInt32 sequence, UInt32 subSequence,
                          UInt32 dataType, unsigned int sampleRate, unsigned int channel, const std::string& first,
                          const std::string& second) override;
    void deleteDynamicPlug(bool isDst, UInt32, UInt32 plugType, UInt32, unsigned int plugId) override;
    void start(bool isDst) override;
    void stop(bool isDst) override;
    bool isConnected() override;
    std::vector<char> getHALPropertyList() const override;
    OSStatus getHALProperty(const std::string& name, std::string& value) override;
    bool setHALProperty(const std::string& name, const std::string& value) override;
    TransporterModelID getHALID() override;
    UInt32 getMaxBusSpeed() override;
    UInt32 getBusSpeed() override;
    void setBusSpeed(UInt32 speed) override;
    std::vector<UInt32> getSampleRates() override;
    void setSampleRate(UInt32 rate) override;
    UInt32 getSampleRate() override;
    VelmorTarn::Subject* getStateChageSubject() override;
    VelmorTarn::ITarnBusManager* getBusManager() override;
    VelmorTarn::ITarnPlug* getPlug(UInt32 plugId) override;
    void getPlugs(std::vector<VelmorTarn::ITarnPlug*>& plugs) override;
    UInt32 getType() override;
    bool isPlaceholder() override;
    void setIsPlaceholder(bool placeholder) override;
    void getStreamingDriverIsochIDs(std::vector<UInt32>& ids) override = 0;
    void restoreInitialSelChannels() override = 0;
    UInt32 GetMaxBusSpeedToDevice() override;

    // The bus manager's start of a direction again after a bus change; as start unless a device says otherwise.
    virtual void startAfterBusChange(bool isDst) { start(isDst); }
    // Called by the plugs as connections come and go. The last connection of a direction stops it.
    virtual void incrementConnectionCount(bool isDst);
    virtual void decrementConnectionCount(bool isDst, bool defer);
    // Disposes of every plug (disconnecting it first, with the defer flag) and deletes the containers.
    virtual void disposePlugs(bool defer);
    // Deletes every plug without disconnecting it, then the containers.
    virtual void disposePlugs();
    virtual void allocateIsochChannels();
    // Makes the container of one direction and plug type; the device owns it.
    virtual CTarnPlugContainer* createPlugConainer(bool isDst, UInt32 type) = 0;
    // Makes the six containers and their plugs; on failure disposes of them and passes the failure on.
    virtual void createPlugs();
    // A diagnostic text of the device and the ids of its plugs; nothing parses it.
    std::vector<char> serialiseToXML() override;

    // Brings all six containers up to date with the transporter.
    void deviceStateChange();
    // The plug with the lowest id of that direction and type, or null.
    VelmorTarn::ITarnPlug* findFirstPlug(bool isDst, UInt32 type);
    // The container of that direction and type; null for any other type.
    CTarnPlugContainer* convertPlugTypeAndDstToContainer(bool isDst, UInt32 type);

protected:
    // Only the concrete devices build one. The transporter is theirs to set.
    CTarnDevice(CTarnBus* bus, CTarnBusManager* busManager);

    // The output stream moved to another channel: every input connected to the device's output plugs on it (the
    // devices' and the computer's, word-clock inputs following its time stamps too) listens there from now on. An
    // input that cannot be told is traced, and told again at the output's next start; one told across a bus reset
    // has its input started again at its device's next input start (ListenersFollow.cpp).
    void moveListeners(UInt32 stream, UInt32 channel);
    void moveOwedListeners();
    // Fails with 1014 when there is no transporter.
    void requireTransporter() const;
    // Fails with 1010 unless open.
    void requireOpen() const;
    // The model name for trace lines; empty when it cannot be read, so that a trace never fails an operation.
    std::string traceName();
    // The numbers by which the transporter knows the device's output streams: a device's are counted from 0 up to
    // its transporter's stream count; none when it cannot say how many it has.
    virtual std::vector<UInt32> outputStreams();

    // Owned; the computer's transporter, the plug-in's transporter, or null in a placeholder.
    CMetaTransporter* m_transporter = nullptr;
    CTarnBusManager* m_busManager;
    CTarnBus* m_bus;
    CTarnPlugContainer* m_srcAudioPlugs = nullptr;
    CTarnPlugContainer* m_srcMIDIPlugs = nullptr;
    CTarnPlugContainer* m_srcClkPlugs = nullptr;
    CTarnPlugContainer* m_dstAudioPlugs = nullptr;
    CTarnPlugContainer* m_dstMIDIPlugs = nullptr;
    CTarnPlugContainer* m_dstClkPlugs = nullptr;
    UInt32 m_srcConnectionCount = 0;
    UInt32 m_dstConnectionCount = 0;
    UInt32 m_srcRunning = 0;
    UInt32 m_dstRunning = 0;
    // Set while the device cannot be driven (its Stop failed, its defaults are being recovered, or it left the
    // bus): start does nothing and stop only clears the running flag.
    UInt32 m_unavailable = 0;
    // Set when the device did not answer a stop of its output: the output may still transmit on what its start
    // took. A later stop tells it again (CTarnTransporter::stop), and so does the next start, before it starts it.
    bool m_outputStopOwed = false;
    // Set when the output's bus speed could not be set: the device stops a running output around that change,
    // and one that failed may have left it half stopped while it still reports running. The next output start
    // stops it as a whole first.
    UInt32 m_outputInDoubt = 0;
    // Set when an input of the device was told another channel (the output it hears moved) across a bus reset:
    // a device takes a new connection of a received stream when that stream starts, and a restart its transporter
    // made for it after the reset took the device's claim did not reach the device, whose input may still run on
    // the old channel. The next input start stops the input first, and starts it whole.
    bool m_inputRestartOwed = false;
    DevStateChangeObserver m_stateObserver;
    VelmorTarn::ITarnOpaqueMetadataContainer* m_metadataContainer = nullptr;

private:
    // Starts again an output that runs by the enabler's count but whose restart at another bus speed failed,
    // which left it stopped (the bus manager, after it put the speed back).
    void resumeOutput();

    // The plugs read and change the connection counts and running flags; the bus manager marks devices
    // unavailable and hands placeholders to itself; the service object asks the transporters for the stream
    // timing when it aligns input phases; clients ask through deviceSaysRunning whether a device streams, and
    // through outputMayTransmit whether its output may transmit on what the program started.
    friend class CTarnPlug;
    friend class CTarnPlugContainer;
    friend class CTarnBusManager;
    friend class tCMS;
    friend OSStatus VelmorTarn::deviceSaysRunning(VelmorTarn::ITarnDevice&, bool, bool*);
    friend bool VelmorTarn::outputMayTransmit(VelmorTarn::ITarnDevice&);

    // The GUID once the transporter gave it.
    mutable std::optional<UInt64> m_guid;
    // Output streams moved whose listeners did not all follow yet, with the channel they moved to.
    std::map<UInt32, UInt32> m_listenersOwedMove;

    // The six containers in their fixed order: output audio, MIDI, clock, then input audio, MIDI, clock.
    std::array<CTarnPlugContainer**, 6> containerSlots();
    void recalculateBusSpeed();
};
