// A WV9 transporter on a simulated WV9 board (node 1), claimed and initialised with the board's default counts.
// Host reports reach it as the serial link will hand them over: ApplyHostCounts and ApplyHostSFCMask.
#pragma once

#include <memory>

#include <gtest/gtest.h>

#include "CTarnWV9TrInitTable.h"
#include "CTarnWV9Transporter.h"
#include "MacErrors.h"
#include "SimulatedBus.h"
#include "Subject.h"
#include "fwsim/devices/hb7/HB7DeviceRegisterMap.h"

class WV9TestTransporter : public CTarnWV9Transporter {
public:
    using CTarnWV9Transporter::CTarnWV9Transporter;
    CTarnWV9TrInitTable* initTable() { return dynamic_cast<CTarnWV9TrInitTable*>(m_initTable.get()); }
};

class WV9Fixture : public ::testing::Test {
protected:
    void start(bool claim = true) {
        transporter.reset();
        sim = std::make_unique<SimulatedBus>(fwsim::SimNetwork::withComputerAnd(fwsim::HB7Device::wv9()));
        transporter = std::make_unique<WV9TestTransporter>(sim->bus(), sim->node(1), &subject, nullptr);
        if (claim) {
            ASSERT_EQ(transporter->SetEnablerAddress(), noErr);
        }
        node().clearLog();
    }
    UInt64 outputPort() const { return transporter->GetAddressCoreOutputPort(); }
    void setOutputPort(UInt8 value) {
        UInt32 size = 1;
        ASSERT_EQ(transporter->WriteBlockWithRetry(outputPort(), &size, &value), noErr);
        node().clearLog();
    }
    UInt32 maxSequences(bool input, UInt32 id, UInt32 seqType) {
        UInt32 max = 99;
        EXPECT_EQ(transporter->GetMaxSequences(input, id, seqType, &max), noErr) << input << " " << id;
        return max;
    }
    // The HB7 powers up with no MIDI sequence on transmit stream 0; the enabler gives it one before it asks for
    // its ports.
    void giveMIDISequence() { ASSERT_EQ(transporter->SetNumSequences(false, 0, 1, 1, false), noErr); }
    UInt32 maxSubsequences(bool input, UInt32 id, UInt32 seqType) {
        UInt32 max = 99;
        EXPECT_EQ(transporter->GetMaxSubsequences(input, id, seqType, 0, &max), noErr) << input << " " << id;
        return max;
    }
    ~WV9Fixture() noexcept override = default;
    void TearDown() override {
        transporter.reset();
        sim.reset();
    }
    fwsim::Node& node() { return sim->net.node(1); }
    fwsim::HB7DeviceModel& device() { return sim->net.hb7(1); }

    VelmorTarn::Subject subject;
    std::unique_ptr<SimulatedBus> sim;
    std::unique_ptr<WV9TestTransporter> transporter;
};
