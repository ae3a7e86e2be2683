// The library's FireWire layer over a simulated network in virtual time: the first controller's interface, open,
// and its bus. The bus's reset worker follows the clock, so a test moves the clock and then waits until the worker
// has caught up (catchUp) before it looks: what the worker did is then settled, never raced.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <vector>

#include "C1394.h"
#include "C1394Bus.h"
#include "C1394Interface.h"
#include "PlatformClock.h"
#include "TarnRunLoopClock.h"
#include "fwsim/testing/SimNetwork.h"

namespace tarnasync::test {

// Lets the bus-reset worker handle what is pending or due.
inline void catchUp() { ASSERT_TRUE(TarnCFRunLoopWaitForFollowers()) << "the reset worker did not settle"; }

inline void advanceMs(UInt64 ms) {
    platform::Clock::advanceUs(ms * 1000);
    catchUp();
}

// Nodes answer reliably this long after a reset; the bus refuses to open or settle earlier.
constexpr UInt64 kSettledMs = 600;
// After a reset message the node list is first tried 500 ms later, then every 200 ms.
constexpr UInt64 kFirstTryMs = 500;
constexpr UInt64 kRetryMs = 200;

// Reset notifications as a client sees them: when each came, on the platform clock.
class ResetLog {
public:
    static void Record(void* refcon) { static_cast<ResetLog*>(refcon)->add(); }
    std::vector<UInt64> times() {
        std::lock_guard lock(m_mutex);
        return m_times;
    }
    std::size_t count() { return times().size(); }

private:
    void add() {
        std::lock_guard lock(m_mutex);
        m_times.push_back(platform::Clock::nowMs());
    }
    std::mutex m_mutex;
    std::vector<UInt64> m_times;
};

inline IEEE1394InterfaceObject FirstController() {
    C1394 firewire;
    IEEE1394InterfaceObject interfaces[1] = {};
    UInt32 count = 0;
    EXPECT_EQ(firewire.GetInterfaceOIDList(1, interfaces, &count), kIOReturnSuccess);
    return interfaces[0];
}

// The network starts at virtual time 0 with its power-on reset; the bus is built (not opened) once the nodes
// have settled.
class BusOnSim {
public:
    template <class... Devices>
    explicit BusOnSim(const Devices&... devices) : net(fwsim::SimNetwork::withComputerAnd(devices...)) {
        platform::Clock::advanceUs(1'000'000);
        interface = std::make_unique<C1394Interface>(&firewire, FirstController());
        EXPECT_EQ(interface->Open(), kIOReturnSuccess);
        bus = std::make_unique<C1394Bus>(interface.get(),
                                         HandleOf<IEEE1394BusObject>(IOObjectOf(interface->GetInterfaceOID())));
    }
    BusOnSim(const BusOnSim&) = delete;
    BusOnSim& operator=(const BusOnSim&) = delete;

    UInt32 generation() { return net.bus().generation(); }
    // A reset of the simulated bus, handled by the worker (the bus now settles).
    void resetBus() {
        net.resetBus();
        catchUp();
    }
    // What the computer sent the node, without other requesters' traffic.
    fwsim::TransactionLog fromComputer(UInt8 physicalId) {
        fwsim::TransactionLog log = net.node(physicalId).log();
        const fwsim::NodeId computer = net.computer().nodeId();
        std::erase_if(log, [computer](const fwsim::LoggedTransaction& t) { return t.source != computer; });
        return log;
    }

    platform::VirtualTimeScope time;
    fwsim::SimNetwork net;
    C1394 firewire;
    std::unique_ptr<C1394Interface> interface;
    std::unique_ptr<C1394Bus> bus;
};

}  // namespace tarnasync::test
