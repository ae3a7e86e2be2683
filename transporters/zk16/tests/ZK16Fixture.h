// Shared fixture of the ZK16 transporter tests: a simulated network with the computer and one ZK16 card, the
// transporter claiming it, and the device as a test reads it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CHB7TrInitTable.h"
#include "CZK16TarnTransporter.h"
#include "IApplicationProperties.h"
#include "MacErrors.h"
#include "SimulatedBus.h"
#include "Subject.h"
#include "fwsim/devices/hb7/HB7DeviceRegisterMap.h"

namespace zk16_test {

using namespace fwsim;
using namespace fwsim::hb7dev;

constexpr UInt8 kModeSwitch = 0x80;
constexpr UInt8 kMasterBit = 0x20;
constexpr UInt8 kSlaveBit = 0x04;
constexpr std::size_t kImagePortByte = 9;
constexpr std::size_t kImageEndBytes = 4;
constexpr UInt32 kAudio = 0;
constexpr UInt32 kMIDI = 1;

class Properties : public VelmorTarn::IApplicationProperties {
public:
    std::string getValue(const std::string& key) override {
        return key == "TarnTXControlMonitorEnable" ? "1" : std::string();
    }
    void setValue(std::string, std::string) override {}
    void populate() override {}
    VelmorTarn::Subject* getPropertyTableChangeSubject() override { return nullptr; }
};

class ZK16TestTransporter : public CZK16TarnTransporter {
public:
    using CZK16TarnTransporter::CZK16TarnTransporter;
    using CZK16TarnTransporter::lookupPlugHALID;
    CHB7TrInitTable* initTable() { return m_initTable.get(); }
};

class ZK16TransporterTest : public ::testing::Test {
protected:
    void start(HB7Device device = HB7Device::zk16()) {
        sim = std::make_unique<SimulatedBus>(SimNetwork::withComputerAnd(device));
        transporter = std::make_unique<ZK16TestTransporter>(sim->bus(), sim->node(1), &subject, &properties);
        ASSERT_EQ(transporter->SetEnablerAddress(), noErr);
        node().clearLog();
    }
    // The claim again, as after a bus reset: the transporter rebuilds its model and follows the switch.
    void reclaim() {
        ASSERT_EQ(transporter->ClearEnablerAddress(), noErr);
        ASSERT_EQ(transporter->SetEnablerAddress(), noErr);
    }
    ~ZK16TransporterTest() noexcept override = default;
    void TearDown() override {
        transporter.reset();
        sim.reset();
    }
    std::string read(const std::string& name) {
        std::string value;
        EXPECT_EQ(transporter->GetHALPropertyValue(name, value), noErr) << name;
        return value;
    }
    UInt32 rate(bool input, UInt32 id) {
        UInt32 sfc = 0;
        EXPECT_EQ(transporter->GetSFC(input, id, &sfc, false), noErr);
        return sfc;
    }
    std::vector<UInt8> image() {
        return device().bootBytes(kBootInitTable, transporter->initTable()->GetDumpSize());
    }
    Node& node() { return sim->net.node(1); }
    HB7DeviceModel& device() { return sim->net.hb7(1); }

    Properties properties;
    VelmorTarn::Subject subject;
    std::unique_ptr<SimulatedBus> sim;
    std::unique_ptr<ZK16TestTransporter> transporter;
};

}  // namespace zk16_test
