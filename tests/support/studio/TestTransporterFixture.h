// GoogleTest fixture for tests that build transporters on simulated test nodes: a temporary system root and
// HOME with the default application properties, the staged transporter bundles installed under
// "/Library/Application Support/Tarn/HAL", one service object held for the test, and the simulated network
// opened through the enabler's FireWire layer.
//
//   class MyTest : public TestTransporterFixture {};
//   TEST_F(MyTest, ...) {
//       start(fwsim::TestNode{});  // node 1 loads HAL-4c7e15-00f0ff.bundle
//       TransporterPtr t = create(1);
//       tarn_test::CTestTransporter* test = tarn_test::TestTransporters::forGUID(guidOf(1));
//   }
//
// Link tarn_simulated_studio.
#pragma once

#include <iostream>
#include <memory>
#include <string>

#include "CPlugInManager.h"
#include "CTransporter.h"
#include "ItCMS.h"
#include "SimulatedBus.h"
#include "Subject.h"
#include "TarnTestEnvironment.h"
#include "TestTransporter.h"
#include "TestTransporters.h"

struct TransporterDisposer {
    void operator()(CTransporter* transporter) const { CTransporter::Dispose(transporter); }
};
using TransporterPtr = std::unique_ptr<CTransporter, TransporterDisposer>;

class TestTransporterFixture : public TarnServiceTestEnvironment {
protected:
    TestTransporterFixture() {
        installStagedBundles("/Library/Application Support/Tarn/HAL");
        VelmorTarn::createtCMS();
    }
    ~TestTransporterFixture() noexcept override {
        m_sim.reset();
        VelmorTarn::releaseCMS();
        tarn_test::TestTransporters::reset();
    }

    // A network of the computer and these devices (fwsim::TestNode{...}, ...). A network started before is
    // closed first: transporters made on it must be gone.
    template <class... Devices>
    void start(const Devices&... devices) {
        m_sim.reset();
        m_sim = std::make_unique<SimulatedBus>(fwsim::SimNetwork::withComputerAnd(devices...));
    }
    SimulatedBus& sim() { return *m_sim; }
    fwsim::SimNetwork& net() { return m_sim->net; }
    UInt64 guidOf(UInt8 physicalId) { return net().node(physicalId).guid(); }

    // CTransporter::Create for the node, with what it printed in `trace` and its status in `status`. A status
    // thrown by Create is thrown on after the trace is taken.
    TransporterPtr create(UInt8 physicalId, OSStatus* status = nullptr, std::string* trace = nullptr) {
        CPlugInManager manager("Tarn/HAL", IID_IHALFactory);
        CTransporter* made = nullptr;
        testing::internal::CaptureStdout();
        OSStatus result = noErr;
        try {
            result = CTransporter::Create(m_sim->bus(), m_sim->node(physicalId), &manager, &made, &subject);
        } catch (...) {
            const std::string printed = testing::internal::GetCapturedStdout();
            if (trace != nullptr) *trace = printed;
            throw;
        }
        const std::string printed = testing::internal::GetCapturedStdout();
        if (trace != nullptr) *trace = printed;
        if (status != nullptr) *status = result;
        else EXPECT_EQ(result, noErr) << printed;
        return TransporterPtr(made);
    }

    // The subject handed to every transporter made by create().
    VelmorTarn::Subject subject;

private:
    std::unique_ptr<SimulatedBus> m_sim;
};
