// Recording fakes of the service, its bus managers and devices for the menu application's tests: every call a
// test cares about lands in one log, in order, as a short text ("service disconnectAll", "bus0 setSampleRate
// 44100", "A WordClockMaster=Off").
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "IApplicationProperties.h"
#include "InterfaceStubs.h"
#include "ItCMS.h"
#include "PresetMetadataFakes.h"
#include "Subject.h"

namespace tarn_test {

using CallLog = std::vector<std::string>;

class RecordingProperties : public VelmorTarn::IApplicationProperties {
public:
    explicit RecordingProperties(CallLog& log) : m_log(log) {}
    std::string getValue(const std::string& key) override {
        const auto found = values.find(key);
        return found == values.end() ? std::string() : found->second;
    }
    void setValue(std::string key, std::string value) override {
        m_log.push_back("property " + key + "=" + value);
        values[key] = std::move(value);
    }
    void populate() override {}
    VelmorTarn::Subject* getPropertyTableChangeSubject() override { return nullptr; }

    std::map<std::string, std::string> values;

private:
    CallLog& m_log;
};

class FakeDevice : public StubTarnDevice {
public:
    FakeDevice(CallLog& log, std::string modelName, UInt64 id, bool isComputer = false)
        : m_log(log), name(std::move(modelName)), guid(id), streamingDriver(isComputer) {}
    std::string getNameString(unsigned int) override { return name; }
    UInt64 getGUID() const override { return guid; }
    bool isStreamingDriver() const override { return streamingDriver; }
    bool canCreatePlugsOnDemand() const override { return streamingDriver; }
    bool isConnected() override { return connected; }
    bool setHALProperty(const std::string& key, const std::string& value) override {
        m_log.push_back(name + " " + key + "=" + value);
        halProperties[key] = value;
        return true;
    }
    OSStatus getHALProperty(const std::string& key, std::string& value) override {
        value = halProperties[key];
        return 0;
    }

protected:
    CallLog& m_log;

public:
    std::string name;
    UInt64 guid;
    bool streamingDriver;
    bool connected = false;
    std::map<std::string, std::string> halProperties;
};

class FakeBusManager : public StubTarnBusManager {
public:
    FakeBusManager(CallLog& log, const std::string& busName)
        : m_log(log), name(busName), computer(log, busName + "-computer", 0, true) {}
    ~FakeBusManager() noexcept override { m_log.push_back("delete " + name); }

    VelmorTarn::ITarnDevice* getConnectionManagerDevice() override {
        m_log.push_back(name + " getConnectionManagerDevice");
        return &computer;
    }
    void getDeviceList(std::vector<VelmorTarn::ITarnDevice*>& list, bool) override {
        for (auto& device : devices) list.push_back(device.get());
        list.push_back(&computer);
    }
    VelmorTarn::Subject* getBusChangeSubject() override {
        m_log.push_back(name + " getBusChangeSubject");
        return &busChange;
    }
    void forceRecache() override { m_log.push_back(name + " forceRecache"); }
    std::vector<UInt32> getAvailableSampleRates(bool) override { return rates; }
    void setSampleRate(UInt32 rate) override {
        m_log.push_back(name + " setSampleRate " + std::to_string(rate));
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
    explicit FakeService(CallLog& log) : properties(log), m_log(log) {}
    ~FakeService() override {
        for (FakeBusManager* busManager : toHandOut) delete busManager;
    }

    FakeBusManager* addBusManager(const std::string& name) {
        toHandOut.push_back(new FakeBusManager(m_log, name));
        return toHandOut.back();
    }

    void getBusManagers(std::vector<VelmorTarn::ITarnBusManager*>&) override {}
    void enumerateAndCreateBusManagers(CPlugInManager*, std::vector<VelmorTarn::ITarnBusManager*>& list) override {
        m_log.push_back("service enumerateAndCreateBusManagers");
        for (FakeBusManager* busManager : toHandOut) list.push_back(busManager);
        toHandOut.clear();
    }
    void getConfiguration(std::string& text) override {
        m_log.push_back("service getConfiguration");
        if (failGetConfiguration) throw ETarnCode{1021};
        text = configuration;
    }
    void setConfiguration(const std::string& text, bool substitute, bool keepPlaceholders, bool last) override {
        m_log.push_back("service setConfiguration " + std::to_string(substitute) + std::to_string(keepPlaceholders) +
                        std::to_string(last));
        configuration = text;
        if (setConfigurationFailure != 0) throw ETarnCode{setConfigurationFailure};
    }
    void saveLastConfiguration() override { m_log.push_back("service saveLastConfiguration"); }
    void loadLastConfiguration() override { m_log.push_back("service loadLastConfiguration"); }
    void discardLastConfiguration() override { m_log.push_back("service discardLastConfiguration"); }
    VelmorTarn::IApplicationProperties* getApplicationProperties() override {
        m_log.push_back("service getApplicationProperties");
        return &properties;
    }
    void disconnectAll() override {
        m_log.push_back("service disconnectAll");
        if (disconnectAllFailure != 0) throw ETarnCode{disconnectAllFailure};
    }
    OSStatus adjustInputPhase() override {
        m_log.push_back("service adjustInputPhase");
        return 0;
    }
    VelmorTarn::ITarnDevice* getOffendingDevice() override { return nullptr; }

    RecordingProperties properties;
    std::vector<FakeBusManager*> toHandOut;
    std::string configuration;
    bool failGetConfiguration = false;
    ETarnCode setConfigurationFailure = 0;
    ETarnCode disconnectAllFailure = 0;

private:
    CallLog& m_log;
};

// The log entries that begin with one of the prefixes, in order.
inline CallLog entriesStartingWith(const CallLog& log, const std::vector<std::string>& prefixes) {
    CallLog found;
    for (const std::string& entry : log) {
        for (const std::string& prefix : prefixes) {
            if (entry.rfind(prefix, 0) == 0) {
                found.push_back(entry);
                break;
            }
        }
    }
    return found;
}

}  // namespace tarn_test
