// Networks for tests, described as the devices on them:
//
//   SimNetwork net = SimNetwork::withComputerAnd(TestNode{}, TestNode{.claimAtReset = ClaimAtReset::Keep});
//   net.testNode(1).sendInterrupt(0x81000000);
//   EXPECT_EQ(net.irm().channelsAvailableHi(), 0xFBFFFFFFu);
//   EXPECT_EQ(net.node(2).log(), (TransactionLog{traffic::lock(kChannelsAvailableHiOffset, ~0u, 0xFBFFFFFF)}));
//
// The computer is physical id 0 and the devices follow in order; the last one is the root and, as every test
// node is a contender, the isochronous resource manager. The network is built, has had its power-on bus reset
// and is the active one (what the IOKit stand-in sees) until it is destroyed.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>

#include "fwsim/devices/asyncport/AsyncPortModel.h"
#include "fwsim/devices/ksv/KsvModel.h"
#include "fwsim/devices/hb7/HB7DeviceModel.h"
#include "fwsim/devices/testnode/TestNodeModel.h"
#include "fwsim/devices/vtr08/VTR08DeviceModel.h"
#include "fwsim/kernel/MIDIDeviceService.h"
#include "fwsim/kernel/StreamDevice.h"
#include "fwsim/network/Network.h"

namespace fwsim {

class SimNetwork {
public:
    // Devices are descriptions with guid, speed and makeModel() (TestNode, or any device family's description).
    // A device without a GUID gets 0x4C7E15000000nnnn, n counting from 1.
    template <class... Devices>
    static SimNetwork withComputerAnd(const Devices&... devices) {
        return withComputer(Computer{}, devices...);
    }
    template <class... Devices>
    static SimNetwork withComputer(const Computer& computer, const Devices&... devices) {
        SimNetwork net(computer);
        (net.addDevice(devices.guid, devices.speed, devices.makeModel()), ...);
        net.start();
        return net;
    }
    // A refused scenario throws std::runtime_error with the loader's message.
    static SimNetwork fromScenarioFile(const std::string& path);
    static SimNetwork fromScenarioText(const std::string& json);
    static SimNetwork defaultStudio();

    SimNetwork(SimNetwork&& other) noexcept;
    SimNetwork& operator=(SimNetwork&& other) noexcept;
    ~SimNetwork();

    Network& network() { return *m_network; }
    Controller& controller(std::size_t index = 0) { return m_network->controller(index); }
    Bus& bus(std::size_t controller = 0) { return this->controller(controller).bus(); }
    // The node with that physical id now (std::out_of_range when none).
    Node& node(UInt8 physicalId, std::size_t controller = 0);
    Node& computer(std::size_t controller = 0) { return this->controller(controller).computerNode(); }
    TestNodeModel& testNode(UInt8 physicalId, std::size_t controller = 0);
    KsvModel& ksv(UInt8 physicalId, std::size_t controller = 0);
    HB7DeviceModel& hb7(UInt8 physicalId, std::size_t controller = 0);
    VTR08DeviceModel& vtr08(UInt8 physicalId, std::size_t controller = 0);
    AsyncPortModel& asyncPort(UInt8 physicalId, std::size_t controller = 0);
    IsochResourceManager& irm(std::size_t controller = 0) { return bus(controller).irm(); }
    FaultPlan& faults(std::size_t controller = 0) { return bus(controller).faults(); }
    StreamDevice& streamDevice(std::size_t controller = 0) { return this->controller(controller).streamDevice(); }
    void resetBus(std::size_t controller = 0) { bus(controller).reset(); }
    // Kernel MIDI services appear and go as a device's MIDI driver loads and unloads.
    MIDIDeviceService& publishMIDIDevice(const MIDIDeviceDescription& description, std::size_t controller = 0) {
        return this->controller(controller).publishMIDIDevice(description);
    }
    void terminateMIDIDevice(const MIDIDeviceService& device, std::size_t controller = 0) {
        this->controller(controller).terminateMIDIDevice(device);
    }
    // Moves virtual time on and runs the devices' events that became due (use with platform::VirtualTimeScope).
    void advanceMs(UInt64 ms, std::size_t controller = 0);
    // A transaction sent by the computer's node.
    Response fromComputer(Request request, std::size_t controller = 0);

private:
    explicit SimNetwork(const Computer& computer);
    explicit SimNetwork(std::unique_ptr<Network> network);
    void addDevice(UInt64 guid, Speed speed, std::unique_ptr<DeviceModel> model);
    void start();

    std::unique_ptr<Network> m_network;
    UInt32 m_devices = 0;
};

}  // namespace fwsim
