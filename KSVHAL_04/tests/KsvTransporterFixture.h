// Tests of the generic transporter on a simulated KSV device: the computer and one KSV device (node 1) opened
// through the enabler's FireWire layer, virtual time, and the transporter made directly (as MakeHAL does).
#pragma once

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "CGenericTransporter.h"
#include "PlatformClock.h"
#include "SimulatedBus.h"
#include "Subject.h"
#include "fwsim/devices/ksv/KsvRegisterMap.h"

class KsvTransporterFixture : public ::testing::Test {
protected:
    ~KsvTransporterFixture() noexcept override {
        m_transporter.reset();
        m_sim.reset();
    }

    // A network of the computer and this device, and a transporter (a CGenericTransporter or a test's
    // subclass) for it; the device's log starts empty.
    template <class Transporter = CGenericTransporter>
    void start(const fwsim::KsvDevice& device = fwsim::KsvDevice{}) {
        m_transporter.reset();
        m_sim.reset();
        m_sim = std::make_unique<SimulatedBus>(fwsim::SimNetwork::withComputerAnd(device));
        m_transporter = std::make_unique<Transporter>(m_sim->bus(), m_sim->node(1), &subject, nullptr);
        dev().clearLog();
    }
    // start() and a successful claim, with the device's log emptied after it.
    void startClaimed(const fwsim::KsvDevice& device = fwsim::KsvDevice{}) {
        start(device);
        ASSERT_EQ(t().SetEnablerAddress(), 0);
        dev().clearLog();
    }

    CGenericTransporter& t() { return *m_transporter; }
    SimulatedBus& sim() { return *m_sim; }
    fwsim::KsvModel& dev() { return m_sim->net.ksv(1); }
    // The device's core space as it now holds it (what a read of the space would bring).
    std::vector<UInt8> coreBlock() {
        const auto& core = fwsim::ksv::kSpaces[fwsim::ksv::kCoreSpace];
        return dev().bytes(core.offset, core.size);
    }
    // Milliseconds of virtual time since `from`.
    static UInt64 msSince(UInt64 from) { return platform::Clock::nowMs() - from; }

    platform::VirtualTimeScope virtualTime;
    // The change subject the transporter raises.
    VelmorTarn::Subject subject;

private:
    std::unique_ptr<SimulatedBus> m_sim;
    std::unique_ptr<CGenericTransporter> m_transporter;
};

// A device whose transmitting ports ship without a channel.
inline fwsim::KsvDevice shippedWithoutChannels() { return fwsim::KsvDevice{.firstOutputChannel = 64}; }

// Addresses of the simulated device's registers.
namespace ksv_at {
using namespace fwsim::ksv;
constexpr UInt64 nc(UInt32 offset) { return nodeControllerRegister(offset); }
constexpr UInt32 ncWindow(UInt32 offset) { return kSpaces[kNodeControllerSpace].offset + offset; }
constexpr UInt64 isp(UInt32 index, UInt32 reg) { return coreRegister(ispRegister(index, reg)); }
constexpr UInt64 vtr(UInt32 index, UInt32 reg) { return coreRegister(vtrRegister(index, reg)); }
// A free place in the configuration space for the init entry records of single ports in tests.
constexpr UInt32 kRecordWindow = kSpaces[kConfigurationSpace].offset + 0x180;
constexpr UInt64 kRecord = kWindowBase + kRecordWindow;
}  // namespace ksv_at
