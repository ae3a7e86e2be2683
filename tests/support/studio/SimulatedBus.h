// A simulated network seen through the enabler's FireWire layer, as the bus manager opens it: the first
// controller's interface (open) and its bus, with the nodes' handles by physical id.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>

#include <gtest/gtest.h>

#include "C1394.h"
#include "C1394Bus.h"
#include "C1394Interface.h"
#include "CFRunLoop.h"
#include "IOKitLib.h"
#include "fwsim/testing/SimNetwork.h"

class SimulatedBus {
public:
    explicit SimulatedBus(fwsim::SimNetwork network) : net(std::move(network)) {
        C1394 controllers;
        UInt32 count = 0;
        EXPECT_EQ(controllers.GetInterfaceOIDList(1, &m_handle, &count), noErr);
        m_interface = std::make_unique<C1394Interface>(m_handle);
        EXPECT_EQ(m_interface->open(), noErr);
        IEEE1394BusObject* busHandle = nullptr;
        m_interface->GetLocalBusOID(&busHandle);
        m_bus = std::make_unique<C1394Bus>(m_interface.get(), busHandle);
    }
    ~SimulatedBus() {
        m_bus.reset();
        m_interface.reset();
        IOObjectRelease(static_cast<io_object_t>(reinterpret_cast<std::uintptr_t>(m_handle)));
    }
    SimulatedBus(const SimulatedBus&) = delete;
    SimulatedBus& operator=(const SimulatedBus&) = delete;

    C1394Interface* interface() const { return m_interface.get(); }
    C1394Bus* bus() const { return m_bus.get(); }
    // The node's handle (null when no node has that physical id).
    IEEE1394DeviceObject* node(UInt8 physicalId) const {
        IEEE1394DeviceObject* device = nullptr;
        return m_bus->SearchDeviceByNodeID(physicalId, &device, nullptr) ? device : nullptr;
    }
    // Runs what is pending on this thread's run loop: writes into the computer's address spaces, notifications.
    static void pump() { CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, false); }
    // A bus reset, with the notifications it brings handled.
    void reset() {
        net.resetBus();
        pump();
    }

    fwsim::SimNetwork net;

private:
    IEEE1394InterfaceObject* m_handle = nullptr;
    std::unique_ptr<C1394Interface> m_interface;
    std::unique_ptr<C1394Bus> m_bus;
};
