// The FireWire layer built on a simulated network as the enabler builds it, for tests of this layer and of what
// stands on it:
//
//   fwsim::SimNetwork net = fwsim::SimNetwork::withComputerAnd(fwsim::TestNode{});
//   fw1394test::FireWireStack stack;                  // first controller: interface (open) and its bus
//   C1394Device device(&stack.bus(), stack.node(net.node(1).guid()));
//   device.open();
//   fw1394test::PumpRunLoop();                        // deliver notifications and completions
//   EXPECT_EQ(fw1394test::FromComputer(net.node(1).log()), (fwsim::TransactionLog{...}));
//
// The network must outlive the stack: declare it first.
#pragma once

#include <stdexcept>

#include "C1394.h"
#include "C1394Bus.h"
#include "C1394Interface.h"
#include "CAutoOpener.h"
#include "CFRunLoop.h"
#include "IEEE1394Handles.h"
#include "fwsim/bus/TransactionLog.h"
#include "fwsim/testing/SimNetwork.h"

namespace fw1394test {

// Handles what is pending on the current thread's run loop (notifications, completions, write handlers).
inline void PumpRunLoop() { CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, false); }

// The first controller of the active network.
inline IEEE1394InterfaceObject* FirstInterface() {
    C1394 controllers;
    IEEE1394InterfaceObject* list[C1394::kMaxInterfaces] = {};
    UInt32 count = 0;
    if (controllers.GetInterfaceOIDList(C1394::kMaxInterfaces, list, &count) != noErr || count == 0)
        throw std::runtime_error("no FireWire controller");
    return list[0];
}

// What the computer sent to a node: the log without other bus clients' transactions.
inline fwsim::TransactionLog FromComputer(const fwsim::TransactionLog& log, UInt8 computerPhysicalId = 0) {
    fwsim::TransactionLog ours;
    for (const fwsim::LoggedTransaction& t : log)
        if (t.source == fwsim::nodeIdOf(computerPhysicalId)) ours.push_back(t);
    return ours;
}

class FireWireStack {
public:
    explicit FireWireStack(IEEE1394InterfaceObject* handle = FirstInterface())
        : m_interface(handle), m_opener(&m_interface), m_bus(&m_interface, busOf(m_interface)) {}

    C1394Interface& interface() { return m_interface; }
    C1394Bus& bus() { return m_bus; }

    // The node's handle by GUID (std::runtime_error when it is not on the bus).
    IEEE1394DeviceObject* node(UInt64 guid) {
        IEEE1394DeviceObject* found = nullptr;
        if (!m_bus.SearchDeviceByGUID(guid, &found)) throw std::runtime_error("no node with that GUID");
        return found;
    }

private:
    static IEEE1394BusObject* busOf(const C1394Interface& interface) {
        IEEE1394BusObject* bus = nullptr;
        interface.GetLocalBusOID(&bus);
        return bus;
    }

    C1394Interface m_interface;
    CAutoOpener<C1394Interface> m_opener;
    C1394Bus m_bus;
};

}  // namespace fw1394test
