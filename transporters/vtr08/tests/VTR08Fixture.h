// A VTR08 transporter on a simulated VTR08 device (node 1), claimed and initialised unless asked otherwise, with
// the device's log cleared afterwards; virtual time, so the transporter's waits cost nothing.
#pragma once

#include <memory>

#include <gtest/gtest.h>

#include "CVTR08Transporter.h"
#include "MacErrors.h"
#include "PlatformClock.h"
#include "SimulatedBus.h"
#include "Subject.h"
#include "fwsim/devices/vtr08/VTR08RegisterMap.h"

// Counts the change events a transporter raises.
class EventCounter : public VelmorTarn::Observer {
public:
    explicit EventCounter(VelmorTarn::Subject* subject) : Observer(subject, true) {}
    void event() override { ++count; }
    int count = 0;
};

class VTR08Fixture : public ::testing::Test {
protected:
    void start(fwsim::VTR08Device device = fwsim::VTR08Device{}, bool claim = true) {
        transporter.reset();
        sim = std::make_unique<SimulatedBus>(fwsim::SimNetwork::withComputerAnd(device));
        transporter = std::make_unique<CVTR08Transporter>(sim->bus(), sim->node(1), &subject, nullptr);
        if (claim) {
            ASSERT_EQ(transporter->SetEnablerAddress(), noErr);
        }
        node().clearLog();
    }
    ~VTR08Fixture() noexcept override = default;
    void TearDown() override {
        transporter.reset();
        sim.reset();
    }

    fwsim::Node& node() { return sim->net.node(1); }
    fwsim::VTR08DeviceModel& device() { return sim->net.vtr08(1); }
    const fwsim::TransactionLog& log() { return node().log(); }
    // The transactions that wrote somewhere.
    fwsim::TransactionLog writes() {
        fwsim::TransactionLog found;
        for (const fwsim::LoggedTransaction& t : log())
            if (t.kind == fwsim::TxKind::WriteQuadlet || t.kind == fwsim::TxKind::WriteBlock) found.push_back(t);
        return found;
    }
    static fwsim::LoggedTransaction lq5Write(UInt32 reg, UInt8 value) {
        return fwsim::traffic::writeBlock(fwsim::vtr08::lq5Address(reg), {value});
    }

    platform::VirtualTimeScope virtualTime;
    VelmorTarn::Subject subject;
    std::unique_ptr<SimulatedBus> sim;
    std::unique_ptr<CVTR08Transporter> transporter;
};
