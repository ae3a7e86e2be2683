// A QD4 transporter on a simulated HB7/LQ6 device (node 1). The compare-and-swap on the output port can be
// scripted: each scripted answer replaces one swap the transporter makes, and every swap is recorded.
#pragma once

#include <deque>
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
    };
    struct Answer {
        OSStatus status;
        UInt32 previous;
    };
    // Filled from the const access path.
    mutable std::vector<Swap> swaps;
    mutable std::deque<Answer> script;  // empty: the device answers

    OSStatus CompareAndSwapWithRetry(UInt64 address, UInt32 expected, UInt32 replacement,
                                     UInt32* previous) const override {
        if (address != GetAddressCoreOutputPort() || script.empty())
            return CQD4Transporter::CompareAndSwapWithRetry(address, expected, replacement, previous);
        swaps.push_back({expected, replacement});
        const Answer answer = script.front();
        script.pop_front();
        *previous = answer.previous;
        return answer.status;
    }
    using CHB7CustomTransporter::CompareAndSwapWithRetry;
    CQD4TrInitTable* initTable() { return dynamic_cast<CQD4TrInitTable*>(m_initTable.get()); }
};

class QD4Fixture : public ::testing::Test {
protected:
    void start(fwsim::HB7Device device = fwsim::HB7Device{}, bool claim = true) {
        transporter.reset();
        sim = std::make_unique<SimulatedBus>(fwsim::SimNetwork::withComputerAnd(device));
        transporter = std::make_unique<QD4TestTransporter>(sim->bus(), sim->node(1), &subject, nullptr);
        if (claim) {
            ASSERT_EQ(transporter->SetEnablerAddress(), noErr);
        }
        node().clearLog();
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
