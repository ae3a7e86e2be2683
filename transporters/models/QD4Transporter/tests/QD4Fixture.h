// A QD4 transporter on a simulated QD4 (node 1), claimed and initialised. The test transporter records every
// compare-and-swap on the output port and every start and stop, and can fail its initialisation on demand.
#pragma once

#include <stdexcept>
#include <string>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "CQD4TrInitTable.h"
#include "CQD4Transporter.h"
#include "MacErrors.h"
#include "SimulatedBus.h"
#include "Subject.h"
#include "fwsim/devices/hb7/HB7DeviceRegisterMap.h"

class QD4TestTransporter : public CQD4Transporter {
public:
    using CQD4Transporter::CQD4Transporter;

    struct Swap {
        UInt32 expected;
        UInt32 replacement;
        UInt32 previous;
        OSStatus status;
    };
    // Every 32-bit swap on the output port, as the device answered it.
    mutable std::vector<Swap> swaps;
    // Start and stop calls in order: "stop tx", "start rx" ...
    std::vector<std::string> directions;
    // A status HALEEPROMInitialize answers instead of running, and an exception it throws instead.
    OSStatus failHALEEPROM = noErr;
    bool throwForeign = false;

    OSStatus CompareAndSwapWithRetry(UInt64 address, UInt32 expected, UInt32 replacement,
                                     UInt32* previous) const override {
        const OSStatus status = CQD4Transporter::CompareAndSwapWithRetry(address, expected, replacement, previous);
        if (address == GetAddressCoreOutputPort()) swaps.push_back({expected, replacement, *previous, status});
        return status;
    }
    using CHB7CustomTransporter::CompareAndSwapWithRetry;
    OSStatus Start(bool input) override {
        directions.push_back(std::string("start ") + (input ? "rx" : "tx"));
        return CQD4Transporter::Start(input);
    }
    OSStatus Stop(bool input) override {
        directions.push_back(std::string("stop ") + (input ? "rx" : "tx"));
        return CQD4Transporter::Stop(input);
    }
    OSStatus HALEEPROMInitialize() override {
        if (throwForeign) throw std::runtime_error("foreign");
        return failHALEEPROM != noErr ? failHALEEPROM : CQD4Transporter::HALEEPROMInitialize();
    }
    CQD4TrInitTable* initTable() { return dynamic_cast<CQD4TrInitTable*>(m_initTable.get()); }
};

class QD4Fixture : public ::testing::Test {
protected:
    void start(fwsim::HB7Device device = fwsim::HB7Device::qd4(), bool claim = true) {
        transporter.reset();
        sim = std::make_unique<SimulatedBus>(fwsim::SimNetwork::withComputerAnd(device));
        transporter = std::make_unique<QD4TestTransporter>(sim->bus(), sim->node(1), &subject, nullptr);
        if (claim) {
            ASSERT_EQ(transporter->SetEnablerAddress(), noErr);
        }
        node().clearLog();
        if (transporter) transporter->swaps.clear();
    }
    // Both transmitters get a channel, as the enabler allocates them, so that the transmit side can start.
    void giveChannels() {
        for (UInt32 id = 0; id < 2; ++id) {
            transporter->SetIsochChannel(false, id, 3 + id, false);
            sim->net.irm().takeChannel(static_cast<UInt8>(3 + id));
        }
    }
    // One byte of the device, read as the transporter reads it.
    UInt8 readByte(UInt64 address) {
        UInt8 value = 0;
        UInt32 size = 1;
        EXPECT_EQ(transporter->ReadBlockWithRetry(address, &size, &value), noErr);
        return value;
    }
    void setOutputPort(UInt8 value) {
        UInt32 size = 1;
        ASSERT_EQ(transporter->WriteBlockWithRetry(transporter->GetAddressCoreOutputPort(), &size, &value), noErr);
        transporter->swaps.clear();
    }
    ~QD4Fixture() noexcept override = default;
    void TearDown() override {
        transporter.reset();
        sim.reset();
    }
    fwsim::Node& node() { return sim->net.node(1); }
    fwsim::HB7DeviceModel& device() { return sim->net.hb7(1); }

    VelmorTarn::Subject subject;
    std::unique_ptr<SimulatedBus> sim;
    std::unique_ptr<QD4TestTransporter> transporter;
};
