// A device, its bus manager, the service and the application properties as a property dialog sees them: every
// write lands in one log ("Desk Identify=On", "service disconnectAll", "property InhibitAutoSave=1").
#pragma once

#include <map>
#include <set>
#include <string>
#include <utility>

#include "CouplaFakes.h"

namespace tarn_test {

class GuiProperties : public VelmorTarn::IApplicationProperties {
public:
    explicit GuiProperties(CallLog& log) : m_log(log) {}
    ~GuiProperties() noexcept override = default;
    std::string getValue(const std::string& key) override {
        const auto found = values.find(key);
        return found == values.end() ? std::string() : found->second;
    }
    void setValue(std::string key, std::string value) override {
        m_log.push_back("property " + key + "=" + value);
        values[key] = std::move(value);
        changed.raiseEvent();
    }
    void populate() override {}
    VelmorTarn::Subject* getPropertyTableChangeSubject() override { return &changed; }

    std::map<std::string, std::string> values;
    VelmorTarn::Subject changed;

private:
    CallLog& m_log;
};

class GuiService : public FakeService {
public:
    explicit GuiService(CallLog& log) : FakeService(log) {}
};

class GuiBusManager : public FakeBusManager {
public:
    GuiBusManager(CallLog& log, GuiService& owner) : FakeBusManager(log, "bus"), service(owner) {}
    VelmorTarn::ItCMS* getItCMS() override { return &service; }
    GuiService& service;
};

// A device with analog channels in both directions, its name strings, its HAL ids and a state-change subject.
class GuiDevice : public FakeDevice {
public:
    GuiDevice(CallLog& log, GuiBusManager& bus, std::string deviceName)
        : FakeDevice(log, std::move(deviceName), 1), busManager(bus) {
        names[VelmorTarn::kNameStringNickName] = name;
        setChannels(true, "AAAAAAAA", "XX------");
        setChannels(false, "AAAAAAAA", "XX------");
    }
    ~GuiDevice() noexcept override = default;
    void setChannels(bool input, const std::string& types, const std::string& selection) {
        halProperties[input ? "audioInputChanMask" : "audioOutputChanMask"] = types;
        halProperties[input ? "selInputChanMask" : "selOutputChanMask"] = selection;
        std::string order;
        for (const char type : types)
            if (order.find(type) == std::string::npos) order += type;
        halProperties[input ? "inputConnectionOrder" : "outputConnectionOrder"] = order;
    }
    std::string getNameString(unsigned int index) override { return names[index]; }
    OSStatus setNameString(unsigned int index, const std::string& value) override {
        m_log.push_back(name + " name" + std::to_string(index) + "=" + value);
        names[index] = value;
        return 0;
    }
    // A refused write answers false and changes nothing.
    bool setHALProperty(const std::string& key, const std::string& value) override {
        if (refused.count(key) != 0) {
            m_log.push_back(name + " refused " + key + "=" + value);
            return false;
        }
        return FakeDevice::setHALProperty(key, value);
    }
    VelmorTarn::Subject* getStateChageSubject() override {
        if (failBinding) throw ETarnCode{1006};
        return &stateChange;
    }
    TransporterModelID getHALID() override { return halId; }
    VelmorTarn::ITarnBusManager* getBusManager() override { return &busManager; }

    GuiBusManager& busManager;
    std::map<unsigned int, std::string> names;
    std::set<std::string> refused;
    VelmorTarn::Subject stateChange;
    TransporterModelID halId{0x4c7e15, 0x00f0ff};
    bool failBinding = false;  // a dialog cannot be bound to it
};

// One device on one bus of one service, with the application properties.
struct GuiStudio {
    CallLog log;
    GuiProperties properties{log};
    GuiService service{log};
    GuiBusManager bus{log, service};
    GuiDevice device{log, bus, "Desk"};
    GuiDevice other{log, bus, "Rack"};
};

}  // namespace tarn_test
