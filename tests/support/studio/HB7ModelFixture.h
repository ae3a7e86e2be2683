// A transporter of an HB7-family model on its simulated device (node 1) of the computer's network, claimed unless
// a test asks otherwise, with the device's transaction log cleared after the claim.
//
//   class MyFixture : public tarn_test::HB7ModelFixture<MyTestTransporter, &fwsim::HB7Device::qd4> {};
//   start();                         // the model's own device, claimed
//   start(device, false, &props);    // another description, not claimed, with application properties
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "IApplicationProperties.h"
#include "MacErrors.h"
#include "SimulatedBus.h"
#include "Subject.h"
#include "fwsim/devices/hb7/HB7Device.h"
#include "fwsim/devices/hb7/HB7DeviceRegisterMap.h"

namespace tarn_test {

// A transporter that records its start and stop calls in order: "stop tx", "start rx" ...
template <class Base>
class RecordingDirections : public Base {
public:
    using Base::Base;

    std::vector<std::string> directions;

    OSStatus Start(bool input) override {
        directions.push_back(std::string("start ") + (input ? "rx" : "tx"));
        return Base::Start(input);
    }
    OSStatus Stop(bool input) override {
        directions.push_back(std::string("stop ") + (input ? "rx" : "tx"));
        return Base::Stop(input);
    }
};

template <class Transporter, fwsim::HB7Device (*kDevice)()>
class HB7ModelFixture : public ::testing::Test {
protected:
    void start(fwsim::HB7Device description, bool claim, VelmorTarn::IApplicationProperties* properties) {
        transporter.reset();
        sim = std::make_unique<SimulatedBus>(fwsim::SimNetwork::withComputerAnd(description));
        transporter = std::make_unique<Transporter>(sim->bus(), sim->node(1), &subject, properties);
        if (claim) {
            ASSERT_EQ(transporter->SetEnablerAddress(), noErr);
        }
        node().clearLog();
    }
    // With the fixture's application properties.
    void start(fwsim::HB7Device description = kDevice(), bool claim = true) {
        start(std::move(description), claim, applicationProperties);
    }
    // The property's text as the enabler reads it.
    std::string read(const std::string& name) {
        std::string value;
        transporter->GetHALPropertyValue(name, value);
        return value;
    }
    ~HB7ModelFixture() noexcept override = default;
    void TearDown() override {
        transporter.reset();
        sim.reset();
    }
    fwsim::Node& node() { return sim->net.node(1); }
    fwsim::HB7DeviceModel& device() { return sim->net.hb7(1); }

    VelmorTarn::IApplicationProperties* applicationProperties = nullptr;
    VelmorTarn::Subject subject;
    std::unique_ptr<SimulatedBus> sim;
    std::unique_ptr<Transporter> transporter;
};

}  // namespace tarn_test
