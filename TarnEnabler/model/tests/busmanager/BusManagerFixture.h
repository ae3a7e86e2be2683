// GoogleTest fixture for the bus manager on a simulated studio (see SimulatedStudioFixture): one service object
// held for the test and a bus manager over the network's first interface and bus.
//
//   start(fwsim::SimNetwork::withComputerAnd(fwsim::TestNode{.guid = kGuidA}));
//   CTarnTransporter* a = device(kGuidA);
//   net().bus().setPresent(kGuidA, false);
//   reset();                                  // the bus manager's update runs in the pump
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "C1394.h"
#include "CTarnBusManager.h"
#include "CTarnPCDevice.h"
#include "CTarnTransporter.h"
#include "IOKitLib.h"
#include "ItCMS.h"
#include "SimulatedStudioFixture.h"
#include "tCMS.h"

namespace tarn_test {

// GUIDs chosen so that ascending GUID order differs from the order of the nodes on the bus.
inline constexpr UInt64 kGuidHigh = 0x4C7E150000000200ull;
inline constexpr UInt64 kGuidLow = 0x4C7E150000000100ull;
inline constexpr UInt64 kGuidThird = 0x4C7E150000000300ull;
// Another computer's claim, as its enabler-address register would show it.
inline constexpr UInt64 kOtherComputersAddress = 0xFFC5000100000000ull;


class BusManagerFixture : public SimulatedStudioFixture {
protected:
    BusManagerFixture() { VelmorTarn::createtCMS(); }
    ~BusManagerFixture() override {
        m_busManager.reset();
        releaseInterfaceHandle();
        closeNetwork();
        VelmorTarn::releaseCMS();
    }

    // The network, then a bus manager over its first interface and bus.
    void start(fwsim::SimNetwork network) {
        startNetwork(std::move(network));
        m_busManager.reset(makeBusManager());
    }
    // A bus manager as the service would make it; what its construction throws passes through.
    CTarnBusManager* makeBusManager() {
        releaseInterfaceHandle();
        C1394 controllers;
        UInt32 count = 0;
        EXPECT_EQ(controllers.GetInterfaceOIDList(1, &m_interfaceHandle, &count), noErr);
        // Every interface has one bus, whose handle is the interface's own registry object.
        auto* busHandle = reinterpret_cast<IEEE1394BusObject*>(m_interfaceHandle);
        return new CTarnBusManager(m_interfaceHandle, busHandle, &m_plugInManager, tCMS::gettCMS());
    }

    CTarnBusManager& busManager() { return *m_busManager; }
    void destroyBusManager() { m_busManager.reset(); }
    void rebuildBusManager() {
        m_busManager.reset();
        m_busManager.reset(makeBusManager());
    }
    CTarnPCDevice& computer() {
        return *static_cast<CTarnPCDevice*>(m_busManager->getConnectionManagerDevice());
    }
    // The live device of that GUID in the bus manager's map, or null.
    CTarnTransporter* device(UInt64 guid) {
        const auto& map = m_busManager->getDeviceMap();
        auto entry = map.find(guid);
        return entry == map.end() ? nullptr : static_cast<CTarnTransporter*>(entry->second->getDevice());
    }
    // The GUIDs in the map, in map order.
    std::vector<UInt64> guidsInMap() {
        std::vector<UInt64> guids;
        for (const auto& [guid, data] : m_busManager->getDeviceMap()) guids.push_back(guid);
        return guids;
    }
    fwsim::TestNodeModel& testNode(UInt64 guid) {
        return static_cast<fwsim::TestNodeModel&>(*net().bus().anyNodeByGuid(guid)->model());
    }

    // A bus reset, handled by the bus manager.
    void reset() {
        net().resetBus();
        pump();
    }

    static std::vector<VelmorTarn::ITarnPlug*> connectionsOf(VelmorTarn::ITarnPlug* plug) {
        std::vector<VelmorTarn::ITarnPlug*> peers;
        plug->getConnections(peers);
        return peers;
    }

    // Channels free on the resource manager, one bit per channel as in its registers (channel 0 the most
    // significant bit of the high word).
    UInt64 channelsAvailable() {
        return (UInt64{net().irm().channelsAvailableHi()} << 32) | net().irm().channelsAvailableLo();
    }
    static constexpr UInt64 channelBit(UInt32 channel) { return UInt64{1} << (63 - channel); }

private:
    void releaseInterfaceHandle() {
        if (m_interfaceHandle == nullptr) return;
        IOObjectRelease(static_cast<io_object_t>(reinterpret_cast<std::uintptr_t>(m_interfaceHandle)));
        m_interfaceHandle = nullptr;
    }

    IEEE1394InterfaceObject* m_interfaceHandle = nullptr;
    std::unique_ptr<CTarnBusManager> m_busManager;
};

}  // namespace tarn_test
