// Recording fakes of the service, its bus managers and devices for the menu application's tests: every call a
// test cares about lands in one log, in order, as a short text ("service disconnectAll", "bus0 setSampleRate
// 44100", "A WordClockMaster=Off").
#pragma once

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "IApplicationProperties.h"
#include "ITarnPlug.h"
#include "InterfaceStubs.h"
#include "TarnSentinels.h"
#include "ItCMS.h"
#include "PresetMetadataFakes.h"
#include "Subject.h"

namespace tarn_test {

using CallLog = std::vector<std::string>;

// A property store kept in a map, which a test can fill or inspect directly through `values`.
// Writes go to the shared log, reads do not.
class RecordingProperties : public VelmorTarn::IApplicationProperties {
public:
    explicit RecordingProperties(CallLog& log) : m_log(log) {}
    // Looks the key up with find, so reading an unset key yields an empty string without adding an
    // entry to `values`.
    std::string getValue(const std::string& key) override {
        const auto found = values.find(key);
        return found == values.end() ? std::string() : found->second;
    }
    void setValue(std::string key, std::string value) override {
        // The log line is built first because the next line moves the value away.
        m_log.push_back("property " + key + "=" + value);
        values[key] = std::move(value);
    }
    void populate() override {}
    VelmorTarn::Subject* getPropertyTableChangeSubject() override { return nullptr; }

    std::map<std::string, std::string> values;

private:
    // Held by reference, so the log has to outlive this object; a fixture must declare its log
    // before the service that contains these properties.
    CallLog& m_log;
};

class FakeDevice;

// A plug that records its connections on both sides; a device can make its nth connect fail.
class FakePlug : public StubTarnPlug {
public:
    // Leaves `endpoint` empty; FakeDevice::addPlug fills it in once the plug exists.
    FakePlug(CallLog& log, FakeDevice* owner, bool isDst, UInt32 plugType, UInt32 plugId, std::string plugName)
        : m_log(log), parent(owner), dst(isDst), type(plugType), id(plugId), name(std::move(plugName)) {}

    bool isDestination() const override { return dst; }
    UInt32 getPlugType() const override { return type; }
    UInt32 getPlugID() override { return id; }
    std::string getPlugName() override { return name; }
    UInt32 getDataType() override { return dataType; }
    UInt32 getSampleRate() override { return sampleRate; }
    UInt32 getIsochChannel() override { return channel; }
    UInt32 getSequenceNumber() override { return sequence; }
    UInt32 getSubsequenceNumber() override { return subsequence; }
    UInt32 getIsochID() override { return isochID; }
    std::string getUniqueStreamEndpointId() const override { return endpoint; }
    VelmorTarn::ITarnDevice* getParentDevice() override;
    // Appends to the caller's list without clearing it, so peers of several plugs can be gathered
    // in one vector.
    void getConnections(std::vector<VelmorTarn::ITarnPlug*>& peers) override {
        peers.insert(peers.end(), connections.begin(), connections.end());
    }
    // Defined below FakeDevice, because the body needs that class's counters and failure settings.
    void connect(VelmorTarn::ITarnPlug* peer, bool noRestart) override;
    void disconnect(VelmorTarn::ITarnPlug* peer, bool) override;

    std::string label() const;

private:
    CallLog& m_log;

public:
    // A plain back pointer: the device owns the plug through its `plugs` vector, so the parent
    // outlives it.
    FakeDevice* parent;
    bool dst;
    UInt32 type;
    UInt32 id;
    std::string name;
    std::string endpoint;
    UInt32 dataType = VelmorTarn::kDataTypeIEC60958;
    UInt32 sampleRate = 44100;
    UInt32 channel = 0;
    UInt32 sequence = 0;
    UInt32 subsequence = 0;
    UInt32 isochID = 0;
    // Kept the same on both sides: connect adds each plug to the other's list, disconnect and
    // deleteDynamicPlug take it out again. The pointers own nothing.
    std::vector<VelmorTarn::ITarnPlug*> connections;
};

// A device whose answers come from public fields that a test sets, and whose plugs live in
// `plugs`. The same class plays the computer when `streamingDriver` is set, which also lets it
// make plugs on demand.
class FakeDevice : public StubTarnDevice {
public:
    FakeDevice(CallLog& log, std::string modelName, UInt64 id, bool isComputer = false)
        : m_log(log), name(std::move(modelName)), guid(id), streamingDriver(isComputer) {}
    ~FakeDevice() noexcept override {}
    // Plugs point back at their device, so a copy would hold plugs naming the wrong parent.
    // Deleting the copy also rules out moving, which is why FakeBusManager keeps its devices
    // behind unique_ptr.
    FakeDevice(const FakeDevice&) = delete;
    FakeDevice& operator=(const FakeDevice&) = delete;
    // Index 5 answers `userName` even when that is empty; any other index answers the model name.
    std::string getNameString(unsigned int index) override { return index == 5 ? userName : name; }
    TransporterModelID getHALID() override { return {0x4C7E15, modelID}; }
    VelmorTarn::Subject* getStateChageSubject() override { return &stateChange; }
    UInt32 getMaxBusSpeed() override {
        if (failingSpeedQuery) throw ETarnCode{1016};
        return maxBusSpeed;
    }
    UInt32 GetMaxBusSpeedToDevice() override { return pathSpeed; }
    UInt64 getGUID() const override { return guid; }
    bool isStreamingDriver() const override { return streamingDriver; }
    bool canCreatePlugsOnDemand() const override { return streamingDriver; }
    bool isConnected() override {
        // For the computer, or with the override on, the flag decides alone: a computer whose
        // plugs are linked still answers false until a test sets `connected`. Other devices count
        // as connected once one plug has a peer.
        if (streamingDriver || connectedOverride) return connected;
        for (const auto& plug : plugs)
            if (!plug->connections.empty()) return true;
        return false;
    }
    bool setHALProperty(const std::string& key, const std::string& value) override {
        // Thrown before logging and storing, so a failed write leaves no trace in the log or in
        // `halProperties`.
        if (key == failingHALProperty) throw ETarnCode{failingHALPropertyCode};
        m_log.push_back(name + " " + key + "=" + value);
        halProperties[key] = value;
        return true;
    }
    OSStatus getHALProperty(const std::string& key, std::string& value) override {
        if (key == failingHALProperty) throw ETarnCode{failingHALPropertyCode};
        // An unset key reads as an empty string with status 0, and the lookup adds that empty
        // entry to `halProperties`.
        value = halProperties[key];
        return 0;
    }
    void start(bool isDst) override { m_log.push_back(name + (isDst ? " start(in)" : " start(out)")); }
    void stop(bool isDst) override { m_log.push_back(name + (isDst ? " stop(in)" : " stop(out)")); }
    void setSampleRate(UInt32 rate) override {
        // Logged before the possible throw, so a refused attempt still shows. The `sampleRate`
        // field is left alone: getSampleRate goes on answering what the test put there.
        m_log.push_back(name + " setSampleRate " + std::to_string(rate));
        if (failingSampleRate != 0) throw ETarnCode{failingSampleRate};
    }
    UInt32 getSampleRate() override { return sampleRate; }
    std::vector<UInt32> getSampleRates() override { return sampleRates; }
    void restoreInitialSelChannels() override { m_log.push_back(name + " restoreInitialSelChannels"); }

    void getPlugTypeList(bool isDst, std::vector<UInt32>& types) override {
        for (const auto& plug : plugs) {
            // Searches the caller's whole list, so a type appears once however many plugs share
            // it: two audio outputs and one word clock output give two entries.
            if (plug->dst == isDst && std::find(types.begin(), types.end(), plug->type) == types.end())
                types.push_back(plug->type);
        }
    }
    void getPlugIds(bool isDst, UInt32 type, std::vector<unsigned int>& ids) override {
        for (const auto& plug : plugs)
            if (plug->dst == isDst && plug->type == type) ids.push_back(plug->id);
    }
    // Direction, type and id must all match, otherwise the answer is null. The pointer is borrowed
    // and dies with the plug in deleteDynamicPlug.
    VelmorTarn::ITarnPlug* getPlug(bool isDst, UInt32 type, UInt32 id) override {
        for (const auto& plug : plugs)
            if (plug->dst == isDst && plug->type == type && plug->id == id) return plug.get();
        return nullptr;
    }
    void getPlugs(std::vector<VelmorTarn::ITarnPlug*>& list) override {
        for (const auto& plug : plugs) list.push_back(plug.get());
    }
    FakePlug& addPlug(bool isDst, UInt32 type, const std::string& plugName) {
        // One counter numbers inputs and outputs of every type, so ids differ within a device: 1,
        // then 2, and so on. The plugs sit on the heap, so references returned earlier stay valid
        // when the vector grows.
        plugs.push_back(std::make_unique<FakePlug>(m_log, this, isDst, type, nextId++, plugName));
        plugs.back()->endpoint = "ep-" + plugName;
        return *plugs.back();
    }

    // The computer makes plugs on demand, numbered from 100; a plug given no stream gets a new one, numbered from
    // 20.
    UInt32 addDynamicPlug(bool isDst, UInt32 stream, UInt32 type, UInt32 sequence, UInt32 subsequence,
                          UInt32 dataType, unsigned int rate, unsigned int channel, const std::string& endpoint,
                          const std::string& plugName) override {
        m_log.push_back(name + " add " + (isDst ? "dst" : "src") + " stream=" + std::to_string(stream) +
                        " type=" + std::to_string(type) + " seq=" + std::to_string(sequence) +
                        " sub=" + std::to_string(subsequence) + " data=" + std::to_string(dataType) +
                        " rate=" + std::to_string(rate) + " ch=" + std::to_string(channel) + " ep=" + endpoint +
                        " name=" + plugName);
        // The request is already logged, but a type listed here gets 4098 back with no plug made
        // and no id or stream number used up.
        if (std::find(typesWithoutContainer.begin(), typesWithoutContainer.end(), type) !=
            typesWithoutContainer.end())
            return 4098;
        // Lifts the counter once: after fixed plugs 1 to 3 the first plug made on demand is 100,
        // the next 101. A counter already past 100 is not set back.
        if (nextId < 100) nextId = 100;
        FakePlug& made = addPlug(isDst, type, plugName);
        // Replaces the "ep-" default that addPlug has just written.
        made.endpoint = endpoint;
        made.sequence = sequence;
        made.subsequence = subsequence;
        made.dataType = dataType;
        made.sampleRate = rate;
        made.channel = channel;
        // The counter moves only when no stream was given: two such calls get 20 and 21, while a
        // call naming stream 7 keeps 7 and leaves the counter as it was.
        made.isochID = stream != VelmorTarn::kNoStreamNumber ? stream : nextStream++;
        return made.id;
    }
    void deleteDynamicPlug(bool isDst, UInt32, UInt32 type, UInt32 number, unsigned int id) override {
        // Type and number are only logged; the plug is found by id and direction. An id that
        // matches nothing leaves just the log entry.
        m_log.push_back(name + " delete " + (isDst ? "dst" : "src") + " type=" + std::to_string(type) +
                        " n=" + std::to_string(number) + " id=" + std::to_string(id));
        // A plug that goes leaves its peers' connection lists, as the enabler's plugs do.
        for (const auto& plug : plugs) {
            if (plug->id != id || plug->dst != isDst) continue;
            for (VelmorTarn::ITarnPlug* peer : plug->connections)
                std::erase(static_cast<FakePlug*>(peer)->connections, plug.get());
        }
        // Must come after the loop above: this destroys the plug, and peers still listing it would
        // hold a dangling pointer.
        std::erase_if(plugs, [&](const auto& plug) { return plug->id == id && plug->dst == isDst; });
    }

protected:
    CallLog& m_log;

public:
    std::string name;
    std::string userName;  // name string 5
    UInt64 guid;
    bool streamingDriver;
    UInt32 modelID = 1;
    UInt32 nextStream = 20;
    VelmorTarn::Subject stateChange;
    UInt32 maxBusSpeed = 400;  // Mbit/s
    UInt32 pathSpeed = 400;
    bool failingSpeedQuery = false;
    bool connected = false;
    bool connectedOverride = false;  // isConnected answers `connected` instead of looking at the plugs
    UInt32 sampleRate = 44100;
    std::vector<UInt32> sampleRates;  // the rates it runs at, as it lists them
    std::map<std::string, std::string> halProperties;
    std::string failingHALProperty;  // reading or writing it fails with failingHALPropertyCode
    ETarnCode failingHALPropertyCode = 1016;
    std::vector<std::unique_ptr<FakePlug>> plugs;
    std::vector<UInt32> typesWithoutContainer;
    UInt32 nextId = 1;
    // Counts attempts, failed ones included, made from this device's plugs; connects in which they
    // are merely the peer do not count.
    int connects = 0;
    int failingConnect = 0;  // the nth connect made from this device's plugs fails (1002); 0: none
    ETarnCode failingCode = 1002;
    ETarnCode failingSampleRate = 0;  // setSampleRate throws it
    std::function<void()> disconnectFailure;  // runs in every disconnect made from this device's plugs
};

inline VelmorTarn::ITarnDevice* FakePlug::getParentDevice() { return parent; }

inline std::string FakePlug::label() const { return parent->name + ":" + name; }

inline void FakePlug::connect(VelmorTarn::ITarnPlug* peer, bool noRestart) {
    // The cast is unchecked, so each peer handed in must be a FakePlug.
    auto* other = static_cast<FakePlug*>(peer);
    m_log.push_back("connect " + label() + " " + other->label() + (noRestart ? " noRestart" : " restart"));
    // Thrown after logging and counting but before either list changes, so a failed connect leaves
    // no half link. With failingConnect 2, the first attempt links, the second throws and the
    // third links again.
    if (++parent->connects == parent->failingConnect) throw ETarnCode{parent->failingCode};
    connections.push_back(other);
    other->connections.push_back(this);
}

inline void FakePlug::disconnect(VelmorTarn::ITarnPlug* peer, bool) {
    auto* other = static_cast<FakePlug*>(peer);
    m_log.push_back("disconnect " + label() + " " + other->label());
    // Runs before the lists change, so if it throws, the link remains on both sides although the
    // attempt is in the log.
    if (parent->disconnectFailure) parent->disconnectFailure();
    // Removes every matching entry, so a pair connected twice is parted by one call; a peer that
    // was not connected changes nothing.
    std::erase(connections, peer);
    std::erase(other->connections, this);
}

// A bus that owns its devices and has the computer as a direct member, so pointers to either end
// with the bus manager.
class FakeBusManager : public StubTarnBusManager {
public:
    FakeBusManager(CallLog& log, const std::string& busName)
        : m_log(log), name(busName), computer(log, busName + "-computer", 0, true) {}
    // The entry lets a test see when the owner deleted the bus manager, and in what order relative
    // to other calls.
    ~FakeBusManager() noexcept override { m_log.push_back("delete " + name); }

    VelmorTarn::ITarnDevice* getConnectionManagerDevice() override {
        m_log.push_back(name + " getConnectionManagerDevice");
        return &computer;
    }
    void getDeviceList(std::vector<VelmorTarn::ITarnDevice*>& list, bool) override {
        for (auto& device : devices) list.push_back(device.get());
        // The computer comes last, after the devices in the order they were added.
        list.push_back(&computer);
    }
    VelmorTarn::Subject* getBusChangeSubject() override {
        m_log.push_back(name + " getBusChangeSubject");
        return &busChange;
    }
    void forceRecache() override { m_log.push_back(name + " forceRecache"); }
    std::vector<UInt32> getAvailableSampleRates(bool) override { return rates; }
    // Sets the same field as setBusManagerSampleRate; only the log tells which was called. The
    // rate is not checked against `rates`.
    void setSampleRate(UInt32 rate) override {
        m_log.push_back(name + " setSampleRate " + std::to_string(rate));
        sampleRate = rate;
    }
    void setBusManagerSampleRate(UInt32 rate) override {
        m_log.push_back(name + " setBusManagerSampleRate " + std::to_string(rate));
        sampleRate = rate;
    }
    UInt32 getSampleRate() override { return sampleRate; }
    void clearUnconnectedDevices() override { m_log.push_back(name + " clearUnconnectedDevices"); }
    VelmorTarn::ITarnOpaqueMetadataContainer* getMetadataContainer() override { return &metadata; }

    FakeDevice& addDevice(const std::string& deviceName, UInt64 guid) {
        devices.push_back(std::make_unique<FakeDevice>(m_log, deviceName, guid));
        return *devices.back();
    }

private:
    CallLog& m_log;

public:
    std::string name;
    FakeDevice computer;
    std::vector<std::unique_ptr<FakeDevice>> devices;
    VelmorTarn::Subject busChange;
    std::vector<UInt32> rates;
    UInt32 sampleRate = 0;
    MetadataContainer metadata;
};

// The service: hands out the bus managers a test made (whoever takes them deletes them) and records the rest.
class FakeService : public VelmorTarn::ItCMS {
public:
    // Passes the parameter on, not `m_log`: `properties` is declared first and so is initialised
    // before that reference is bound.
    explicit FakeService(CallLog& log) : properties(log), m_log(log) {}
    ~FakeService() override {
        // Deletes just the bus managers nobody took; those handed out have already left the list.
        for (FakeBusManager* busManager : toHandOut) delete busManager;
    }

    FakeBusManager* addBusManager(const std::string& name) {
        // The returned pointer still works after the hand-over, until the new owner deletes the
        // bus manager.
        toHandOut.push_back(new FakeBusManager(m_log, name));
        return toHandOut.back();
    }

    void getBusManagers(std::vector<VelmorTarn::ITarnBusManager*>&) override {}
    void enumerateAndCreateBusManagers(CPlugInManager*, std::vector<VelmorTarn::ITarnBusManager*>& list) override {
        m_log.push_back("service enumerateAndCreateBusManagers");
        for (FakeBusManager* busManager : toHandOut) list.push_back(busManager);
        // Clearing the list completes the change of owner and prevents a double delete. A second
        // call therefore yields none unless more were added in between.
        toHandOut.clear();
    }
    void getConfiguration(std::string& text) override {
        m_log.push_back("service getConfiguration");
        // Thrown before the caller's text is touched.
        if (failGetConfiguration) throw ETarnCode{1021};
        text = configuration;
    }
    void setConfiguration(const std::string& text, bool substitute, bool keepPlaceholders, bool last) override {
        // The three flags are written as digits without spaces: true, false, true gives "service
        // setConfiguration 101".
        m_log.push_back("service setConfiguration " + std::to_string(substitute) + std::to_string(keepPlaceholders) +
                        std::to_string(last));
        // Stored before the hook and the failure, so the hook can read the new text and it stays
        // stored even when the load throws.
        configuration = text;
        if (onLoad) onLoad();
        if (setConfigurationFailure != 0) throw ETarnCode{setConfigurationFailure};
    }
    void saveLastConfiguration() override { m_log.push_back("service saveLastConfiguration"); }
    void loadLastConfiguration() override {
        m_log.push_back("service loadLastConfiguration");
        // Runs before the failure, so a test can have a load take partial effect and then throw.
        // `configuration` is not changed here.
        if (onLoad) onLoad();
        if (loadLastFailure != 0) throw ETarnCode{loadLastFailure};
    }
    void discardLastConfiguration() override { m_log.push_back("service discardLastConfiguration"); }
    VelmorTarn::IApplicationProperties* getApplicationProperties() override {
        m_log.push_back("service getApplicationProperties");
        return &properties;
    }
    void disconnectAll() override {
        // Only recorded: links between fake plugs stay as they are, so a test needing them gone
        // must remove them itself.
        m_log.push_back("service disconnectAll");
        if (disconnectAllFailure != 0) throw ETarnCode{disconnectAllFailure};
    }
    OSStatus adjustInputPhase() override {
        m_log.push_back("service adjustInputPhase");
        return 0;
    }
    VelmorTarn::ITarnDevice* getOffendingDevice() override { return nullptr; }
    std::vector<VelmorTarn::ShortenedNickname> getShortenedNicknames() override { return shortenedNicknames; }

    RecordingProperties properties;
    std::vector<FakeBusManager*> toHandOut;
    std::string configuration;
    bool failGetConfiguration = false;
    ETarnCode setConfigurationFailure = 0;
    ETarnCode loadLastFailure = 0;
    std::function<void()> onLoad;  // runs inside setConfiguration and loadLastConfiguration
    ETarnCode disconnectAllFailure = 0;
    std::vector<VelmorTarn::ShortenedNickname> shortenedNicknames;  // what a load answers it shortened

private:
    CallLog& m_log;
};

// The log entries that begin with one of the prefixes, in order.
inline CallLog entriesStartingWith(const CallLog& log, const std::vector<std::string>& prefixes) {
    CallLog found;
    for (const std::string& entry : log) {
        for (const std::string& prefix : prefixes) {
            // Searching backwards from position 0 can match only at the start. The prefix "bus0"
            // also catches entries of "bus0-computer"; "bus0 " with the space does not.
            if (entry.rfind(prefix, 0) == 0) {
                found.push_back(entry);
                // Keeps an entry that fits two prefixes from being listed twice.
                break;
            }
        }
    }
    return found;
}

}  // namespace tarn_test
