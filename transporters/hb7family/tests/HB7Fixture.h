// A family transporter on a simulated HB7/LQ6 device (node 1), claimed and initialised, with the device's log
// cleared afterwards. The family transporter leaves the stream operations to the device transporters; the one
// here answers them -4.
#pragma once

#include <memory>

#include <gtest/gtest.h>

#include "CHB7.h"
#include "CHB7TrInitTable.h"
#include "CHB7Transporter.h"
#include "CLQ6.h"
#include "MacErrors.h"
#include "TarnStatus.h"
#include "SimulatedBus.h"
#include "Subject.h"
#include "fwsim/devices/hb7/HB7DeviceRegisterMap.h"

class HB7TestTransporter : public CHB7Transporter {
public:
    HB7TestTransporter(C1394Bus* bus, IEEE1394DeviceObject* device, VelmorTarn::Subject* subject)
        : CHB7Transporter(bus, device, subject, nullptr) {}

    std::string getPlugHALID(bool, UInt32, UInt32, UInt32, UInt32) override { return {}; }
    std::vector<char> GetHALPropertyList() const override { return {}; }
    OSStatus GetHALPropertyValue(const std::string&, std::string&) override { return unimpErr; }
    bool SetHALProperty(const std::string&, const std::string&) override { return false; }
    OSStatus GetMaxSpeed(UInt32*) override { return unimpErr; }
    OSStatus GetMaxIsochChannels(bool, UInt32*) override { return unimpErr; }
    OSStatus IsRunning(bool, bool*) override { return unimpErr; }
    using CHB7Transporter::IsRunning;
    CHB7TrInitTable* initTable() { return m_initTable.get(); }
    OSStatus Start(bool) override { return unimpErr; }
    OSStatus Stop(bool) override { return unimpErr; }
    OSStatus GetSYTSynchChannel(UInt32*) override { return unimpErr; }
    OSStatus SetSYTSynchChannel(UInt32) override { return unimpErr; }
    OSStatus GetOutputSpeed(UInt32, UInt32*) override { return unimpErr; }
    OSStatus SetOutputSpeed(UInt32, UInt32) override { return unimpErr; }
    OSStatus GetOutputMaxDataBlocks(UInt32, UInt32*) override { return unimpErr; }
    OSStatus SetOutputMaxDataBlocks(UInt32, UInt32) override { return unimpErr; }
    OSStatus GetOutputOverhead(UInt32, UInt32*) override { return unimpErr; }
    OSStatus SetOutputOverhead(UInt32, UInt32) override { return unimpErr; }
    OSStatus GetOutputTransferDelay(UInt32, UInt32*) override { return unimpErr; }
    OSStatus SetOutputTransferDelay(UInt32, UInt32) override { return unimpErr; }
    OSStatus GetOutputSamplePeriod(UInt32, UInt32*) override { return unimpErr; }
    OSStatus GetSYTDelay(UInt32, UInt32*) override { return unimpErr; }
    OSStatus AdjustInputPhase(UInt32, const TransporterPhaseInfo*) override { return unimpErr; }
    OSStatus GetIsochChannel(bool, UInt32, UInt32*) override { return unimpErr; }
    OSStatus SetIsochChannel(bool, UInt32, UInt32) override { return unimpErr; }
    OSStatus GetEventTypeList(bool, UInt32, std::vector<UInt32>&) override { return unimpErr; }
    OSStatus GetSFCList(bool, UInt32, std::vector<UInt32>&) override { return unimpErr; }
    OSStatus GetEventType(bool, UInt32, UInt32*) override { return unimpErr; }
    OSStatus SetEventType(bool, UInt32, UInt32) override { return unimpErr; }
    OSStatus GetSFC(bool, UInt32, UInt32*) override { return unimpErr; }
    OSStatus SetSFC(bool, UInt32, UInt32) override { return unimpErr; }
    OSStatus GetSequenceTypeList(bool, UInt32, std::vector<UInt32>&) override { return unimpErr; }
    OSStatus GetMaxSequences(bool, UInt32, UInt32, UInt32*) override { return unimpErr; }
    OSStatus GetNumSequences(bool, UInt32, UInt32, UInt32*) override { return unimpErr; }
    OSStatus SetNumSequences(bool, UInt32, UInt32, UInt32) override { return unimpErr; }
    OSStatus GetSequenceDataTypeList(bool, UInt32, UInt32, UInt32, std::vector<UInt32>&) override { return unimpErr; }
    OSStatus GetSequenceDataType(bool, UInt32, UInt32, UInt32, UInt32*) override { return unimpErr; }
    OSStatus SetSequenceDataType(bool, UInt32, UInt32, UInt32, UInt32) override { return unimpErr; }
    OSStatus GetSequenceNumber(bool, UInt32, UInt32, UInt32, UInt32*) override { return unimpErr; }
    OSStatus SetSequenceNumber(bool, UInt32, UInt32, UInt32, UInt32) override { return unimpErr; }
    OSStatus GetMaxSubsequences(bool, UInt32, UInt32, UInt32, UInt32*) override { return unimpErr; }
    OSStatus GetNumSubsequences(bool, UInt32, UInt32, UInt32, UInt32*) override { return unimpErr; }
    OSStatus SetNumSubsequences(bool, UInt32, UInt32, UInt32, UInt32) override { return unimpErr; }
    OSStatus GetSubsequenceNumber(bool, UInt32, UInt32, UInt32, UInt32, UInt32*) override { return unimpErr; }
    OSStatus SetSubsequenceNumber(bool, UInt32, UInt32, UInt32, UInt32, UInt32) override { return unimpErr; }
};

class HB7Fixture : public ::testing::Test {
protected:
    // Builds the network with the device as node 1 and a claimed transporter on it; the log is then cleared.
    void start(fwsim::HB7Device device = fwsim::HB7Device{}, bool claim = true) {
        transporter.reset();
        sim = std::make_unique<SimulatedBus>(fwsim::SimNetwork::withComputerAnd(device));
        transporter = std::make_unique<HB7TestTransporter>(sim->bus(), sim->node(1), &subject);
        if (claim) {
            ASSERT_EQ(transporter->SetEnablerAddress(), noErr);
        }
        node().clearLog();
    }
    ~HB7Fixture() noexcept override = default;
    void TearDown() override {
        transporter.reset();
        sim.reset();
    }

    fwsim::Node& node() { return sim->net.node(1); }
    fwsim::HB7DeviceModel& device() { return sim->net.hb7(1); }
    const fwsim::TransactionLog& log() { return node().log(); }

    VelmorTarn::Subject subject;
    std::unique_ptr<SimulatedBus> sim;
    std::unique_ptr<HB7TestTransporter> transporter;
};
