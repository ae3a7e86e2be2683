// A family transporter on a simulated HB7/LQ6 device (node 1), claimed and initialised, with the device's log
// cleared afterwards.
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

// Counts the events a transporter raises to its observers.
class EventCounter : public VelmorTarn::Observer {
public:
    explicit EventCounter(VelmorTarn::Subject* s) : Observer(s, true) {}
    void event() override { ++count; }
    int count = 0;
};

class HB7TestTransporter : public CHB7Transporter {
public:
    HB7TestTransporter(C1394Bus* bus, IEEE1394DeviceObject* device, VelmorTarn::Subject* subject)
        : CHB7Transporter(bus, device, subject, nullptr) {}

    CHB7TrInitTable* initTable() { return m_initTable.get(); }

    // A device whose init table is not kept: every rewrite succeeds without touching the device. Lets the stream
    // protocol of a device with two or more LQ6 chips be seen past the table those chips cannot fit.
    bool storesNoTable = false;
    // Rewrites of the table so far; once `initTableRewritesLeft` reaches 0 every further rewrite answers busy, as
    // a device that stopped answering would (-1: never).
    int initTableRewrites = 0;
    int initTableRewritesLeft = -1;
    OSStatus InitTableUpdate() override {
        ++initTableRewrites;
        if (initTableRewritesLeft == 0) return kFWBusyErr;
        if (initTableRewritesLeft > 0) --initTableRewritesLeft;
        return storesNoTable ? OSStatus{noErr} : CHB7Transporter::InitTableUpdate();
    }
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
    // A device this family has set up before: its HAL area is of the current format (version 4, readable from 1,
    // owner generation 0, overhead 352 and 8 blocks per stream), so the claim keeps its streams as they are.
    void startSettled(fwsim::HB7Device device = fwsim::HB7Device{}) {
        start(device, false);
        std::vector<UInt8> area(64, 0);
        area[1] = 4;
        area[3] = 1;
        for (std::size_t n = 0; n < 5; ++n) {
            area[48 + 2 * n] = 352 >> 8;
            area[49 + 2 * n] = 352 & 0xFF;
            area[58 + n] = 8;
        }
        this->device().setBootBytes(fwsim::hb7dev::kBootHALArea, area);
        ASSERT_EQ(transporter->SetEnablerAddress(), noErr);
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
