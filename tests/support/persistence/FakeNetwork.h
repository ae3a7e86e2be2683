// Small in-memory stand-ins for a bus manager, its devices and their plugs, built on the interface stubs: enough
// of the model for the configuration writer and reader, without FireWire behind it. Every object owns a real
// metadata container. Used by the persistence tests and the configuration benchmark.
#pragma once

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "DeviceOrder.h"
#include "ETarnException.h"
#include "InterfaceStubs.h"
#include "MacErrors.h"
#include "TarnOpaqueMetadataContainer.h"
#include "WritableBusManager.h"

namespace tarn_test {

template <class Stub>
class FakeObject : public Stub {
public:
    VelmorTarn::ITarnOpaqueMetadataContainer* getMetadataContainer() override { return m_metadata.get(); }
    VelmorTarn::ITarnOpaqueMetadataContainer* detachMetadataContainer() override { return m_metadata.release(); }
    void setMetadataContainer(VelmorTarn::ITarnOpaqueMetadataContainer* container) override {
        if (container != nullptr) m_metadata.reset(container);
    }

    // Adds an item with the given bytes.
    void addMetadata(const std::string& bytes, const VelmorTarn::ITarnOpaqueMetadata::MetadataInfo& info) {
        m_metadata->addMetadata(std::vector<unsigned char>(bytes.begin(), bytes.end()), info);
    }

private:
    std::unique_ptr<VelmorTarn::ITarnOpaqueMetadataContainer> m_metadata =
        std::make_unique<TarnOpaqueMetadataContainer>();
};

class FakePlug : public FakeObject<StubTarnPlug> {
public:
    FakePlug(VelmorTarn::ITarnDevice* parentDevice, UInt32 plugId, bool isDestination, UInt32 plugType)
        : parent(parentDevice), id(plugId), destination(isDestination), type(plugType) {}

    bool isDestination() const override { return destination; }
    UInt32 getPlugType() const override { return type; }
    UInt32 getPlugID() override { return id; }
    std::string getPlugName() override { return name; }
    void getDataTypeList(std::vector<UInt32>& list) override {
        list.insert(list.end(), dataTypes.begin(), dataTypes.end());
    }
    UInt32 getDataType() override { return dataType; }
    UInt32 getSampleRate() override { return sampleRate; }
    // Peers in connection order, inserted at the front, as the model's plugs answer.
    void getConnections(std::vector<VelmorTarn::ITarnPlug*>& peers) override {
        peers.insert(peers.begin(), connections.begin(), connections.end());
    }
    VelmorTarn::ITarnDevice* getParentDevice() override { return parent; }
    UInt32 getIsochID() override { return isochID; }
    UInt32 getSeqID() override { return sequence; }
    UInt32 getSubSeqID() override { return subSequence; }
    std::string getUniqueStreamEndpointId() const override { return endpointID; }
    std::string getPlugHALID() override { return halID; }

    VelmorTarn::ITarnDevice* parent;
    UInt32 id;
    bool destination;
    UInt32 type;
    std::string name;
    std::string endpointID;
    std::string halID;
    UInt32 isochID = 0;
    UInt32 sequence = 0;
    UInt32 subSequence = 0;
    UInt32 dataType = VelmorTarn::kDataTypeNone;
    std::vector<UInt32> dataTypes;
    UInt32 sampleRate = 0;
    std::vector<VelmorTarn::ITarnPlug*> connections;
};

class FakeDevice : public FakeObject<StubTarnDevice> {
public:
    explicit FakeDevice(UInt64 deviceGuid, bool isStreamingDriver = false)
        : guid(deviceGuid), streamingDriver(isStreamingDriver) {
        // What every transporter answers; a name it does not know is refused with 1016.
        properties = {{"IsWordClockMaster", "Off"}, {"selInputChanMask", ""}, {"selOutputChanMask", ""}};
    }

    std::string getNameString(unsigned int index) override {
        const auto found = names.find(index);
        return found != names.end() ? found->second : std::string();
    }
    void getPlugIds(bool isDst, UInt32 plugType, std::vector<unsigned int>& ids) override {
        for (const auto& plug : plugs) {
            if (plug->destination == isDst && plug->type == plugType) ids.push_back(plug->id);
        }
    }
    UInt64 getGUID() const override { return guid; }
    bool isStreamingDriver() const override { return streamingDriver; }
    OSStatus getHALProperty(const std::string& name, std::string& value) override {
        ++propertyReads[name];
        const auto status = statuses.find(name);
        if (status != statuses.end()) return status->second;
        const auto found = properties.find(name);
        if (found == properties.end()) throw static_cast<ETarnCode>(1016);
        value = found->second;
        return noErr;
    }
    TransporterModelID getHALID() override { return halID; }
    bool isPlaceholder() override { return placeholder; }
    VelmorTarn::ITarnPlug* getPlug(UInt32 plugId) override {
        for (const auto& plug : plugs) {
            if (plug->id == plugId) return plug.get();
        }
        return nullptr;
    }
    void getPlugs(std::vector<VelmorTarn::ITarnPlug*>& list) override {
        for (const auto& plug : plugs) list.push_back(plug.get());
    }

    // Adds a plug with a fresh process-wide id and a distinct endpoint id and HAL id.
    FakePlug& addPlug(bool isDestination, UInt32 plugType) {
        static UInt32 nextId = 1;
        const UInt32 plugId = nextId++;
        plugs.push_back(std::make_unique<FakePlug>(this, plugId, isDestination, plugType));
        FakePlug& plug = *plugs.back();
        plug.endpointID = "{00000000-0000-0000-0000-" + hex12(plugId) + "}";
        plug.halID = "hal-" + std::to_string(plugs.size());
        return plug;
    }

    UInt64 guid;
    bool streamingDriver;
    bool placeholder = false;
    std::map<unsigned int, std::string> names;
    TransporterModelID halID{0, 0};
    std::map<std::string, std::string> properties;
    std::map<std::string, OSStatus> statuses;  // properties whose read answers a failure status
    std::map<std::string, int> propertyReads;
    std::vector<std::unique_ptr<FakePlug>> plugs;

private:
    static std::string hex12(UInt32 value) {
        char text[13];
        std::snprintf(text, sizeof text, "%012x", value);
        return text;
    }
};

class FakeBusManager : public FakeObject<StubTarnBusManager>, public WritableBusManager {
public:
    FakeBusManager() : computer(std::make_unique<FakeDevice>(0x000a95fffe000001ull, true)) {}

    VelmorTarn::ITarnDevice* getConnectionManagerDevice() override { return computer.get(); }
    // The devices in the order they were added, then the computer's device, as the model lists them.
    void getDeviceList(std::vector<VelmorTarn::ITarnDevice*>& list, bool) override {
        for (const auto& device : devices) list.push_back(device.get());
        list.push_back(computer.get());
    }
    std::string getNickname() override { return nickname; }
    DeviceOrder* getDeviceOrder() override { return order.get(); }
    OSStatus getBusGeneration(UInt32* value) override {
        *value = generation;
        return noErr;
    }

    FakeDevice& addDevice(UInt64 guid) {
        devices.push_back(std::make_unique<FakeDevice>(guid));
        return *devices.back();
    }

    std::unique_ptr<FakeDevice> computer;
    std::vector<std::unique_ptr<FakeDevice>> devices;
    std::string nickname;
    std::unique_ptr<DeviceOrder> order;
    UInt32 generation = 0;
};

// A connection from an output to an input, as both plugs list it.
inline void connect(FakePlug& source, FakePlug& destination) {
    source.connections.push_back(&destination);
    destination.connections.push_back(&source);
}

}  // namespace tarn_test
