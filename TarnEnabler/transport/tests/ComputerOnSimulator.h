// The computer's FireWire objects over the active simulated network, as the bus manager holds them: the
// interface of one controller and its bus. The computer-side transporter needs the stream device's user client,
// which loads from the build's stage; StagedSystemRoot points the system root there for a test's life.
//
//   fwsim::SimNetwork net = fwsim::SimNetwork::withComputerAnd(fwsim::TestNode{});
//   StagedSystemRoot root;
//   ComputerOnSimulator computer;             // controller 0
//   CPCTransporter transporter(&computer.bus(), 0);
#pragma once

#include <memory>
#include <string>

#include "C1394.h"
#include "C1394Bus.h"
#include "C1394Interface.h"
#include "HostPath.h"
#include "IOKitLib.h"
#include "TarnTestRoot.h"

class StagedSystemRoot {
public:
    StagedSystemRoot() : m_saved(platform::SystemRoot()) { platform::SetSystemRoot(TarnTestRoot::stageDir()); }
    ~StagedSystemRoot() { platform::SetSystemRoot(m_saved); }
    StagedSystemRoot(const StagedSystemRoot&) = delete;
    StagedSystemRoot& operator=(const StagedSystemRoot&) = delete;

private:
    std::string m_saved;
};

class ComputerOnSimulator {
public:
    explicit ComputerOnSimulator(std::size_t controller = 0) {
        C1394 firewire;
        IEEE1394InterfaceObject* list[C1394::kMaxInterfaces] = {};
        UInt32 count = 0;
        firewire.GetInterfaceOIDList(C1394::kMaxInterfaces, list, &count);
        for (UInt32 i = 0; i < count; ++i)
            if (i != controller) IOObjectRelease(static_cast<io_object_t>(reinterpret_cast<uintptr_t>(list[i])));
        m_handle = list[controller];
        m_interface = std::make_unique<C1394Interface>(m_handle);
        IEEE1394BusObject* busHandle = nullptr;
        m_interface->GetLocalBusOID(&busHandle);
        m_bus = std::make_unique<C1394Bus>(m_interface.get(), busHandle);
    }
    ~ComputerOnSimulator() {
        m_bus.reset();
        m_interface.reset();
        IOObjectRelease(static_cast<io_object_t>(reinterpret_cast<uintptr_t>(m_handle)));
    }
    ComputerOnSimulator(const ComputerOnSimulator&) = delete;
    ComputerOnSimulator& operator=(const ComputerOnSimulator&) = delete;

    C1394Interface& interface() { return *m_interface; }
    C1394Bus& bus() { return *m_bus; }

private:
    IEEE1394InterfaceObject* m_handle = nullptr;
    std::unique_ptr<C1394Interface> m_interface;
    std::unique_ptr<C1394Bus> m_bus;
};
