// A small live network for the restorer's tests and the configuration read from a file, built by hand:
//  - RestoreTestDevice: the model's test device over a fake transporter, standing for a device transporter (it
//    has the streams the computer sets aside for it and the switch for automatic channel allocation);
//  - RestoreBusManager: a bus manager on the interface stubs that holds such devices in GUID order, the
//    computer's own streaming-driver device last, and the placeholders it is given;
//  - ReadNetwork: a read tree as the reader leaves it, one bus, devices and plugs, with Patch links.
// Every device streams one output and one input stream carrying audio (two sequences) and MIDI (one), so it has
// plugs out: audio 0, audio 1, MIDI 0, clock 0 and in: audio 0, audio 1, MIDI 0, clock 0.
#pragma once

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "DeviceOrder.h"
#include "ITarnOpaqueMetadataContainer.h"
#include "InterfaceStubs.h"
#include "RemoteableObjectTable.h"
#include "RestorableBusManager.h"
#include "RestorableDevice.h"
#include "TarnBusManagerRead.h"
#include "TarnConfigurationRead.h"
#include "TarnDeviceRead.h"
#include "TarnNetworkRead.h"
#include "TarnOpaqueMetadataContainer.h"
#include "TarnPlaceholderDevice.h"
#include "TarnPlugRead.h"
#include "TestTarnDevice.h"

namespace tarn_test {

inline constexpr UInt32 kVelmor = 0x4C7E15;
inline constexpr UInt32 kQD4 = 0xF00007;
inline constexpr UInt64 kComputerGuidInFiles = 0x000A95FFFE00AAAAull;
// The channel each device transmits its output stream on: 0x10 + the low byte of its GUID.
inline UInt32 channelOf(UInt64 guid) { return 0x10 + static_cast<UInt32>(guid & 0xFF); }

class RestoreTestDevice : public TestTarnDevice, public RestorableDevice {
public:
    using TestTarnDevice::TestTarnDevice;

    void setAutoAllocateIsochChannels(bool enabled) override { autoAllocateChanges.push_back(enabled); }
    void getStreamingDriverIsochIDs(std::vector<UInt32>& ids) override {
        ids.insert(ids.end(), streamingDriverIsochIDs.begin(), streamingDriverIsochIDs.end());
    }

    FakeTransporter& fake() { return *static_cast<FakeTransporter*>(m_transporter); }
    // The plugs of one direction and type in id order.
    CTarnPlug* at(bool isDst, UInt32 type, std::size_t index) { return plug(isDst, type, index); }
    std::size_t connectionsOf(bool isDst, UInt32 type, std::size_t index) {
        std::vector<VelmorTarn::ITarnPlug*> peers;
        at(isDst, type, index)->getConnections(peers);
        return peers.size();
    }

    std::vector<bool> autoAllocateChanges;
    std::vector<UInt32> streamingDriverIsochIDs;
};

// A device transporter's streams and the HAL properties every device of the tests answers.
inline void scriptDevice(FakeTransporter& fake, UInt64 guid, TransporterModelID model, const std::string& modelName) {
    fake.guid = guid;
    fake.modelID = model;
    fake.names = {{1, "Velmor"}, {2, modelName}, {5, modelName + " " + std::to_string(guid & 0xFF)}};
    for (bool input : {false, true}) {
        FakeStream& stream = fake.addStream(input, {kPlugTypeAudio, kPlugTypeMIDI});
        if (!input) stream.channel = channelOf(guid);
        fake.setSequences(input, 0, kPlugTypeAudio, 2);
        fake.setSequences(input, 0, kPlugTypeMIDI, 1);
    }
    fake.halProperties = {{"selInputChanMask", "ff"}, {"selOutputChanMask", "ff"},
                          {"IsWordClockMaster", "Off"}, {"ActualSFC", "48000"}};
}

// The computer: no model id, and two streams each way for the plugs it makes on demand, its outputs on
// channels 60 and 61.
inline void scriptComputer(FakeTransporter& fake) {
    fake.guid = 0x000A95FFFE000001ull;
    fake.names = {{1, "Computer"}, {2, "Mac"}, {5, "Mac"}};
    fake.hasModelID = false;  // the computer's device then names itself (0xFFFFFFFF, 0xFFFFFFFF)
    for (bool input : {false, true}) {
        for (UInt32 index = 0; index < 2; ++index) {
            FakeStream& stream = fake.addStream(input, {kPlugTypeAudio, kPlugTypeMIDI});
            if (!input) stream.channel = 60 + index;
            fake.setSequences(input, index, kPlugTypeAudio, 2);
            fake.setSequences(input, index, kPlugTypeMIDI, 1);
        }
    }
}

class RestoreBusManager : public StubTarnBusManager, public RestorableBusManager {
public:
    RestoreBusManager() {
        auto* fake = new FakeTransporter();
        scriptComputer(*fake);
        computer = std::make_unique<TestTarnDevice>(fake, TestTarnDevice::Kind::computer);
        computer->open();
        computerFake = fake;
    }
    ~RestoreBusManager() override { destroyAllPlaceholderDevices(); }

    RestoreTestDevice& addDevice(UInt64 guid, TransporterModelID model = {kVelmor, kQD4},
                                 const std::string& modelName = "QD4") {
        auto* fake = new FakeTransporter();
        scriptDevice(*fake, guid, model, modelName);
        auto device = std::make_unique<RestoreTestDevice>(fake);
        device->open();
        fake->clearLog();
        devices.push_back(std::move(device));
        std::stable_sort(devices.begin(), devices.end(),
                         [](const auto& a, const auto& b) { return a->getGUID() < b->getGUID(); });
        return *std::find_if(devices.begin(), devices.end(),
                             [guid](const auto& d) { return d->getGUID() == guid; })
                    ->get();
    }

    // VelmorTarn::ITarnObject
    VelmorTarn::ITarnOpaqueMetadataContainer* getMetadataContainer() override { return metadata.get(); }
    VelmorTarn::ITarnOpaqueMetadataContainer* detachMetadataContainer() override { return metadata.release(); }
    void setMetadataContainer(VelmorTarn::ITarnOpaqueMetadataContainer* container) override {
        if (container != nullptr) metadata.reset(container);
    }

    // VelmorTarn::ITarnBusManager
    VelmorTarn::ITarnDevice* getConnectionManagerDevice() override { return computer.get(); }
    void getDeviceList(std::vector<VelmorTarn::ITarnDevice*>& list, bool withPlaceholders) override {
        for (const auto& device : devices) list.push_back(device.get());
        if (withPlaceholders) list.insert(list.end(), placeholders.begin(), placeholders.end());
        list.push_back(computer.get());
    }
    void setBusManagerSampleRate(UInt32 rate) override { sampleRate = rate; }
    UInt32 getSampleRate() override { return sampleRate; }
    void setNickname(std::string name) override {
        if (keepsNickname) nickname = std::move(name);
    }
    std::string getNickname() override { return nickname; }
    void addPlaceholderDevices(std::vector<VelmorTarn::ITarnDevice*>& list) override {
        for (VelmorTarn::ITarnDevice* device : list) {
            if (dynamic_cast<TarnPlaceholderDevice*>(device) != nullptr) placeholders.push_back(device);
        }
    }
    void destroyAllPlaceholderDevices() override {
        for (VelmorTarn::ITarnDevice* placeholder : placeholders) delete placeholder;
        placeholders.clear();
    }

    // RestorableBusManager
    void giveBusSpeedToEveryDevice() override {}
    void setDeviceOrder(DeviceOrder* newOrder) override { order.reset(newOrder); }

    std::vector<UInt64> orderGuids() const { return order ? order->guids() : std::vector<UInt64>{}; }
    std::vector<UInt64> placeholderGuids() const {
        std::vector<UInt64> guids;
        for (VelmorTarn::ITarnDevice* placeholder : placeholders) guids.push_back(placeholder->getGUID());
        return guids;
    }
    // The computer's plugs of one direction and type.
    std::vector<VelmorTarn::ITarnPlug*> computerPlugs(bool isDst, UInt32 type) {
        std::vector<VelmorTarn::ITarnPlug*> all;
        computer->getPlugs(all);
        std::vector<VelmorTarn::ITarnPlug*> wanted;
        for (VelmorTarn::ITarnPlug* plug : all) {
            if (plug->isDestination() == isDst && plug->getPlugType() == type) wanted.push_back(plug);
        }
        return wanted;
    }

    std::unique_ptr<TestTarnDevice> computer;
    FakeTransporter* computerFake = nullptr;  // owned by the computer's device
    std::vector<std::unique_ptr<RestoreTestDevice>> devices;
    std::vector<VelmorTarn::ITarnDevice*> placeholders;  // owned
    std::unique_ptr<VelmorTarn::ITarnOpaqueMetadataContainer> metadata =
        std::make_unique<TarnOpaqueMetadataContainer>();
    std::unique_ptr<DeviceOrder> order;
    std::string nickname;
    bool keepsNickname = true;
    UInt32 sampleRate = 48000;
};

class ReadNetwork {
public:
    explicit ReadNetwork(const std::string& busName = "Studio") : m_bus(new TarnBusManagerRead) {
        m_configuration.m_network->addBusManager(m_bus);
        m_bus->m_nickname = busName;
    }

    TarnConfigurationRead* configuration() { return &m_configuration; }
    TarnBusManagerRead* bus() { return m_bus; }

    TarnDeviceRead& addDevice(UInt64 guid, UInt32 rate = 48000, TransporterModelID model = {kVelmor, kQD4},
                              const std::string& modelName = "QD4") {
        auto* device = new TarnDeviceRead();
        device->m_guid = guid;
        device->m_kind = 1;
        device->m_vendorID = model.vendorID;
        device->m_modelID = model.modelID;
        device->m_vendor = "Velmor";
        device->m_model = modelName;
        device->m_nickname = "Saved " + std::to_string(guid & 0xFF);
        device->m_profileSampleRate = rate;
        m_bus->addDevice(device);
        return *device;
    }
    // The file's entry for the computer, written on another computer: its GUID is not this one's.
    TarnDeviceRead& addComputer() {
        TarnDeviceRead& device = addDevice(kComputerGuidInFiles, 48000, {0, 0}, "Mac");
        device.m_kind = 0;
        return device;
    }

    // A plug named as the live device names its plug of that place (its HAL id), with a fresh endpoint id.
    TarnPlugRead& addPlug(TarnDeviceRead& device, bool isDst, UInt32 type, const std::string& halID = {}) {
        auto* plug = new TarnPlugRead(&device);
        plug->m_isDestination = isDst;
        plug->m_plugType = type;
        plug->m_halID = halID;
        plug->m_uniqueStreamEndpointID = "{f11e0000-0000-0000-0000-" + hex12(++m_endpoints) + "}";
        plug->m_plugName = "Saved plug " + std::to_string(m_endpoints);
        plug->m_sampleRate = device.m_profileSampleRate;
        plug->m_dataType = type == kPlugTypeWordClock ? VelmorTarn::kDataTypeSYTClock : VelmorTarn::kDataTypeRaw;
        device.m_plugs.push_back(plug);
        return *plug;
    }
    // The read plug standing for a live device's plug.
    TarnPlugRead& addPlugOf(TarnDeviceRead& device, RestoreTestDevice& live, bool isDst, UInt32 type,
                            std::size_t index) {
        return addPlug(device, isDst, type, live.at(isDst, type, index)->getPlugHALID());
    }

    // A Patch from an output to an input.
    static void patch(TarnPlugRead& source, TarnPlugRead& destination) {
        source.addConnectedPlug(&destination);
        destination.addConnectedPlug(&source);
    }

private:
    static std::string hex12(unsigned value) {
        std::ostringstream text;
        text.width(12);
        text.fill('0');
        text << std::hex << value;
        return text.str();
    }

    TarnConfigurationRead m_configuration;
    TarnBusManagerRead* m_bus;  // owned by the configuration
    unsigned m_endpoints = 0;
};

// How many placeholder devices and plugs exist in the process.
inline int livingPlaceholderObjects() {
    std::ostringstream table;
    RemoteableObjectTable::dumpTable(table, false);
    const std::string text = table.str();
    int count = 0;
    for (std::size_t at = text.find("Placeholder"); at != std::string::npos; at = text.find("Placeholder", at + 1)) {
        ++count;
    }
    return count;
}

}  // namespace tarn_test
