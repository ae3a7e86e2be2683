// What a program's isochronous channels and bandwidth become when it goes away, on a studio of the computer and a
// KSV device served on a thread of the test: what a device was set streaming on stays taken, for the next program
// to read back from the device and change; what the computer's own streams used, and what was taken and never
// used, goes back at once. Each program is a client of the daemon; one that goes away closes its socket.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "DaemonTestSupport.h"
#include "fwsim/bus/FwAddress.h"
#include "fwsim/bus/Irm.h"
#include "fwsim/devices/ksv/KsvRegisterMap.h"
#include "fwsim/scenario/ScenarioLoader.h"

using namespace daemontest;
using namespace fwsim;
using namespace fwsim::daemon;

namespace {

const char kKsvStudio[] = R"({
  "name": "A KSV device",
  "controllers": [
    { "computer": { "guid": "0x000A2700000000AA" },
      "nodes": [ { "model": "ksv", "guid": "0x4C7E15F0000700C1" } ] }
  ]
})";

constexpr UInt8 kChannel = 9;
constexpr UInt32 kUnits = 320;
// The KSV's attributed registers carry the plug attribute in their upper half (the model's default).
constexpr UInt32 kAttribute = 0xE5A7'0000;
constexpr UInt32 kValidChannel = 0x8000;
constexpr UInt32 kOutputPort = 0;  // ISP 0 transmits

UInt16 ksvNode(SimClient& client) {
    for (const wire::NodeView& node : client.busView().nodes)
        if (node.guid == 0x4C7E15F0000700C1ull) return node.nodeId;
    throw std::runtime_error("no KSV on the bus");
}

UInt64 ispAddress(UInt32 reg) {
    return ksv::kWindowBase + ksv::kSpaces[ksv::kCoreSpace].offset + ksv::ispRegister(kOutputPort, reg);
}

void writeKsv(SimClient& client, UInt32 reg, UInt32 value) {
    wire::TransactionRequest write;
    write.kind = static_cast<UInt8>(TxKind::WriteQuadlet);
    write.destination = ksvNode(client);
    write.offset = ispAddress(reg);
    write.quadlet = value;
    ASSERT_EQ(client.transaction(write).status, kIOReturnSuccess);
}

UInt32 readKsv(SimClient& client, UInt32 reg) {
    wire::TransactionRequest read;
    read.kind = static_cast<UInt8>(TxKind::ReadQuadlet);
    read.destination = ksvNode(client);
    read.offset = ispAddress(reg);
    const wire::TransactionReply reply = client.transaction(read);
    EXPECT_EQ(reply.status, kIOReturnSuccess);
    return reply.quadlet;
}

// A program sets the KSV's output port streaming on the channel it took, as its transporter does.
void startOutput(SimClient& client) {
    writeKsv(client, ksv::kIspIsochChannel, kAttribute | kValidChannel | kChannel);
    writeKsv(client, ksv::kIspStart, kAttribute | 1);
}

class ClientResources : public testing::Test {
protected:
    ClientResources() : m_socket(m_folder.path() + "/simd.sock") {
        ScenarioLoad load = loadScenarioText(kKsvStudio, "ksv.json");
        if (!load.network) throw std::runtime_error(load.error);
        m_network = std::move(load.network);
        m_server = std::make_unique<ServerThread>(*m_network, optionsFor(m_socket));
    }

    void SetUp() override { ASSERT_EQ(m_server->startError(), ""); }

    platform::VirtualTimeScope m_virtualTime;
    TempFolder m_folder;
    std::string m_socket;
    std::unique_ptr<Network> m_network;
    std::unique_ptr<ServerThread> m_server;
};

// What a program does after taking a channel and bandwidth, before it goes away.
struct Ending {
    const char* name;
    void (*act)(SimClient& program);
    bool streamsStay;  // a device streams on what was taken
};

class ClientResourcesAtTheEnd : public ClientResources, public testing::WithParamInterface<Ending> {};

TEST_P(ClientResourcesAtTheEnd, StayWhereADeviceStreamsOnThemAndGoBackOtherwise) {
    SimClient survivor(m_socket, "manager");
    {
        SimClient program(m_socket, "patchbay");
        ASSERT_EQ(allocateChannel(program, kChannel), kIOReturnSuccess);
        ASSERT_EQ(allocateBandwidth(program, kUnits), kIOReturnSuccess);
        GetParam().act(program);
    }
    const UInt32 generation = survivor.busInfo().generation;
    // The server has dropped the program once a later request of another client is answered: it serves hang-ups
    // first.
    const bool stays = GetParam().streamsStay;
    EXPECT_EQ(channelsHi(survivor), stays ? ~channelMask(kChannel) : IsochResourceManager::kAllChannelsFree);
    EXPECT_EQ(bandwidthAvailable(survivor), IsochResourceManager::kInitialBandwidth - (stays ? kUnits : 0));
    EXPECT_EQ(survivor.busInfo().generation, generation) << "without a reset";
}

INSTANTIATE_TEST_SUITE_P(
    Endings, ClientResourcesAtTheEnd,
    testing::Values(
        // Killed, or closed, between taking the resources and using them: nothing streams on them.
        Ending{"NeverUsed", [](SimClient&) {}, false},
        // A device set streaming on them: the connection is finished and outlives the program.
        Ending{"ADeviceStreamsOnThem", &startOutput, true},
        // The computer's own stream took them (a stream-device call came next); the stream ends with its program.
        Ending{"TheComputersStreamTookThem",
               [](SimClient& program) {
                   UInt32 connection = 0;
                   ASSERT_EQ(openStreamDevice(program, connection), kIOReturnSuccess);
               },
               false}),
    [](const testing::TestParamInfo<Ending>& param) { return std::string(param.param.name); });

// A connection one program finished is read back by the next after the first closed, from the device and the
// resource manager, and can be changed by it: the next program stops the stream and gives back what it used.
TEST_F(ClientResources, AFinishedConnectionIsReadBackAndChangedByTheNextProgram) {
    {
        SimClient first(m_socket, "patchbay");
        ASSERT_EQ(allocateChannel(first, kChannel), kIOReturnSuccess);
        ASSERT_EQ(allocateBandwidth(first, kUnits), kIOReturnSuccess);
        startOutput(first);
    }
    SimClient next(m_socket, "menu");
    EXPECT_EQ(readKsv(next, ksv::kIspRunning) & 1, 1u) << "the device stopped streaming";
    EXPECT_EQ(readKsv(next, ksv::kIspIsochChannel) & 0xFFFF, kValidChannel | kChannel);
    EXPECT_EQ(channelsHi(next), ~channelMask(kChannel)) << "the channel a device streams on is free";
    EXPECT_EQ(bandwidthAvailable(next), IsochResourceManager::kInitialBandwidth - kUnits);

    writeKsv(next, ksv::kIspStart, kAttribute);
    ASSERT_EQ(releaseChannel(next, kChannel), kIOReturnSuccess);
    ASSERT_EQ(releaseBandwidth(next, kUnits), kIOReturnSuccess);
    EXPECT_EQ(readKsv(next, ksv::kIspRunning) & 1, 0u);
    EXPECT_EQ(channelsHi(next), IsochResourceManager::kAllChannelsFree);
    EXPECT_EQ(bandwidthAvailable(next), IsochResourceManager::kInitialBandwidth);
}

}  // namespace
