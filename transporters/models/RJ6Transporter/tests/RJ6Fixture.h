// An RJ6 transporter on a simulated RJ6 (node 1), claimed and initialised. The test transporter records every
// start and stop and lets a test read the init table it keeps.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CRJ6TrInitTable.h"
#include "CRJ6Transporter.h"
#include "IApplicationProperties.h"
#include "SimulatedBus.h"
#include "Subject.h"
#include "fwsim/devices/hb7/HB7DeviceRegisterMap.h"

class RJ6TestTransporter : public CRJ6Transporter {
public:
    using CRJ6Transporter::CRJ6Transporter;

    // Start and stop calls in order: "stop tx", "start rx" ...
    std::vector<std::string> directions;

    OSStatus Start(bool input) override {
        directions.push_back(std::string("start ") + (input ? "rx" : "tx"));
        return CRJ6Transporter::Start(input);
    }
    OSStatus Stop(bool input) override {
        directions.push_back(std::string("stop ") + (input ? "rx" : "tx"));
        return CRJ6Transporter::Stop(input);
    }
    CRJ6TrInitTable* initTable() { return dynamic_cast<CRJ6TrInitTable*>(m_initTable.get()); }
    bool initTableCorrupted() const { return m_initTableCorrupted; }
};

// Application properties with "ForceMaxDeviceOutputChannels" set.
class ForceMaxOutputs : public VelmorTarn::IApplicationProperties {
public:
    std::string getValue(const std::string& key) override {
        return key == "ForceMaxDeviceOutputChannels" ? "1" : std::string();
    }
    void setValue(std::string, std::string) override {}
    void populate() override {}
    VelmorTarn::Subject* getPropertyTableChangeSubject() override { return nullptr; }
};

class RJ6Fixture : public ::testing::Test {
protected:
    void start(fwsim::HB7Device device = fwsim::HB7Device::rj6(), bool claim = true,
               VelmorTarn::IApplicationProperties* properties = nullptr) {
        transporter.reset();
        sim = std::make_unique<SimulatedBus>(fwsim::SimNetwork::withComputerAnd(device));
        transporter = std::make_unique<RJ6TestTransporter>(sim->bus(), sim->node(1), &subject, properties);
        if (claim) {
            ASSERT_EQ(transporter->SetEnablerAddress(), noErr);
        }
        node().clearLog();
    }
    // The property's text as the enabler reads it.
    std::string read(const char* name) {
        std::string value;
        transporter->GetHALPropertyValue(name, value);
        return value;
    }
    // Transactions of the log at one device address.
    fwsim::TransactionLog logAt(UInt64 address) {
        fwsim::TransactionLog out;
        for (const fwsim::LoggedTransaction& t : node().log())
            if (t.offset == address) out.push_back(t);
        return out;
    }
    ~RJ6Fixture() noexcept override = default;
    void TearDown() override {
        transporter.reset();
        sim.reset();
    }
    fwsim::Node& node() { return sim->net.node(1); }
    fwsim::HB7DeviceModel& device() { return sim->net.hb7(1); }

    VelmorTarn::Subject subject;
    std::unique_ptr<SimulatedBus> sim;
    std::unique_ptr<RJ6TestTransporter> transporter;
};
