// What a program's isochronous channels and bandwidth become when it goes away, on a studio of the computer and a
// KSV device served on a thread of the test: decided when it goes, from the bus, a channel stays taken with the
// bandwidth its stream records where the device streams on it, for the next program to read back from the device
// and change; everything else the program held goes back at once, whatever it did last. Each program is a client
// of the daemon; one that goes away closes its socket.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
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

// A program sets the KSV's output port streaming on the channel it took, as its transporter does: the channel,
// then the bandwidth it allocated, then START.
void startOutput(SimClient& client) {
    writeKsv(client, ksv::kIspIsochChannel, kAttribute | kValidChannel | kChannel);
    writeKsv(client, ksv::kIspBandwidth, kUnits);
    writeKsv(client, ksv::kIspStart, kAttribute | 1);
}

// And stops it again as its transporter does: the bandwidth recorded in the port given back, the port's record of
// it cleared, the port stopped; then the channel given back.
void stopOutput(SimClient& client) {
    ASSERT_EQ(releaseBandwidth(client, kUnits), kIOReturnSuccess);
    writeKsv(client, ksv::kIspBandwidth, 0);
    writeKsv(client, ksv::kIspStart, kAttribute);
    ASSERT_EQ(releaseChannel(client, kChannel), kIOReturnSuccess);
}

// A call of a kernel service: the program opens the stream device (another of its threads may do so at any time).
void callTheKernel(SimClient& client) {
    UInt32 connection = 0;
    ASSERT_EQ(openStreamDevice(client, connection), kIOReturnSuccess);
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

// What a program does after taking channel 9 and 320 units for the KSV's output, before it goes away.
struct Ending {
    const char* name;
    void (*act)(SimClient& program);
    bool deviceStreams;  // the KSV streams on channel 9 when the program has gone
    UInt32 unitsLeft;    // what the resource manager then holds
};

class ClientResourcesAtTheEnd : public ClientResources, public testing::WithParamInterface<Ending> {};

// However the program ends, the resource manager holds afterwards exactly what the KSV streams on: channel 9 with
// the 320 units recorded in its output port, or nothing at all.
TEST_P(ClientResourcesAtTheEnd, HoldExactlyWhatADeviceStreamsOn) {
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
    const bool streams = GetParam().deviceStreams;
    EXPECT_EQ(readKsv(survivor, ksv::kIspRunning) & 1, streams ? 1u : 0u) << "the case does not end as it says";
    EXPECT_EQ(channelsHi(survivor), streams ? ~channelMask(kChannel) : IsochResourceManager::kAllChannelsFree);
    EXPECT_EQ(bandwidthAvailable(survivor), IsochResourceManager::kInitialBandwidth - GetParam().unitsLeft);
    EXPECT_EQ(survivor.busInfo().generation, generation) << "without a reset";
}

INSTANTIATE_TEST_SUITE_P(
    Endings, ClientResourcesAtTheEnd,
    testing::Values(
        // Killed, or closed, between taking the resources and using them: nothing streams on them.
        Ending{"NothingElseDone", [](SimClient&) {}, false, 0},
        // The device set streaming on them: the connection is finished and outlives the program.
        Ending{"TheDeviceStarted", &startOutput, true, kUnits},
        // The channel written into the output port, which never started: nothing streams on it.
        Ending{"TheChannelWrittenButNeverStarted",
               [](SimClient& program) {
                   writeKsv(program, ksv::kIspIsochChannel, kAttribute | kValidChannel | kChannel);
               },
               false, 0},
        // Another thread's kernel call came between the allocation and the device's start.
        Ending{"AKernelCallBetweenTheAllocationAndTheStart",
               [](SimClient& program) {
                   callTheKernel(program);
                   startOutput(program);
               },
               true, kUnits},
        // The device started; 100 units taken for the computer's own stream and the stream device opened; the
        // device stopped and what it used given back after another kernel call: the computer's units end with
        // the program, the device's were given back by it.
        Ending{"UnitsGivenBackAfterAKernelCallAndTheDeviceStopped",
               [](SimClient& program) {
                   startOutput(program);
                   ASSERT_EQ(allocateBandwidth(program, 100), kIOReturnSuccess);
                   callTheKernel(program);
                   stopOutput(program);
               },
               false, 0},
        // The device streams on channel 9, the computer's own stream took channel 10 and 100 units: only the
        // device's stream outlives the program.
        Ending{"TheDeviceAndTheComputersOwnStream",
               [](SimClient& program) {
                   startOutput(program);
                   ASSERT_EQ(allocateChannel(program, 10), kIOReturnSuccess);
                   ASSERT_EQ(allocateBandwidth(program, 100), kIOReturnSuccess);
                   callTheKernel(program);
               },
               true, kUnits},
        // Ended while stopping the device, its units given back and the port still running: the channel stays,
        // the device talks on it, and the units its port records are taken again for it.
        Ending{"EndedWhileStoppingTheDevice",
               [](SimClient& program) {
                   startOutput(program);
                   ASSERT_EQ(releaseBandwidth(program, kUnits), kIOReturnSuccess);
               },
               true, kUnits}),
    [](const testing::TestParamInfo<Ending>& param) { return std::string(param.param.name); });

// Two programs and the KSV's output that the first started on channel 9 with 320 units: what the other does to it,
// and in which order the two go (each `play` ends both; a program still there goes after it, the other first).
struct Programs {
    std::optional<SimClient> first;
    std::optional<SimClient> other;
};

struct Meddling {
    const char* name;
    void (*play)(Programs& programs);
    bool deviceStreams;  // the KSV streams on channel 9 when both have gone
    UInt32 unitsLeft;    // what the resource manager then holds for it
};

class ClientResourcesOfTwoPrograms : public ClientResources, public testing::WithParamInterface<Meddling> {};

// Whoever gave back what, and whoever went first, the resource manager holds for the KSV's output exactly what it
// streams on: channel 9 with the 320 units its port records, or nothing; a third program's 1000 units stay its own
// and go back when it goes. A next program that reads the stream back and stops it gives back what it found, and
// the bus is whole again: every channel free, 4915 units once the third has gone, never more.
TEST_P(ClientResourcesOfTwoPrograms, KeepAKeptChannelsUnitsAndGiveEveryUnitBackOnce) {
    constexpr UInt32 kThirdsUnits = 1000;
    const UInt32 initial = IsochResourceManager::kInitialBandwidth;
    const Meddling& meddling = GetParam();
    std::optional<SimClient> third(std::in_place, m_socket, "third");
    ASSERT_EQ(allocateBandwidth(*third, kThirdsUnits), kIOReturnSuccess);
    SimClient next(m_socket, "next");
    {
        Programs programs;
        programs.first.emplace(m_socket, "patchbay");
        programs.other.emplace(m_socket, "menu");
        ASSERT_EQ(allocateChannel(*programs.first, kChannel), kIOReturnSuccess);
        ASSERT_EQ(allocateBandwidth(*programs.first, kUnits), kIOReturnSuccess);
        startOutput(*programs.first);
        meddling.play(programs);
    }
    // Asked after both went: the server serves hang-ups first.
    const bool streams = meddling.deviceStreams;
    EXPECT_EQ(readKsv(next, ksv::kIspRunning) & 1, streams ? 1u : 0u) << "the case does not end as it says";
    EXPECT_EQ(channelsHi(next), streams ? ~channelMask(kChannel) : IsochResourceManager::kAllChannelsFree);
    EXPECT_EQ(bandwidthAvailable(next), initial - kThirdsUnits - meddling.unitsLeft);

    if (streams) {
        writeKsv(next, ksv::kIspStart, kAttribute);
        ASSERT_EQ(releaseChannel(next, kChannel), kIOReturnSuccess);
        ASSERT_EQ(releaseBandwidth(next, meddling.unitsLeft), kIOReturnSuccess);
        EXPECT_EQ(bandwidthAvailable(next), initial - kThirdsUnits) << "after the next program stopped the stream";
    }
    SimClient looker(m_socket, "looker");
    third.reset();
    EXPECT_EQ(channelsHi(looker), IsochResourceManager::kAllChannelsFree);
    EXPECT_EQ(bandwidthAvailable(looker), initial) << "once the third program went";
}

INSTANTIATE_TEST_SUITE_P(
    Meddlings, ClientResourcesOfTwoPrograms,
    testing::Values(
        // The other gave back the stream's units, the first step of stopping it, and ended before it stopped the
        // device; then the first went.
        Meddling{"TheOtherGaveBackItsUnitsAndEndedFirst",
                 [](Programs& p) {
                     ASSERT_EQ(releaseBandwidth(*p.other, kUnits), kIOReturnSuccess);
                     p.other.reset();
                 },
                 true, kUnits},
        Meddling{"TheOtherGaveBackItsUnitsAndTheFirstEndedFirst",
                 [](Programs& p) {
                     ASSERT_EQ(releaseBandwidth(*p.other, kUnits), kIOReturnSuccess);
                     p.first.reset();
                 },
                 true, kUnits},
        // The first had gone, leaving the stream to the device, when the other gave back its units and ended.
        Meddling{"TheFirstEndedThenTheOtherGaveBackItsUnits",
                 [](Programs& p) {
                     p.first.reset();
                     ASSERT_EQ(releaseBandwidth(*p.other, kUnits), kIOReturnSuccess);
                 },
                 true, kUnits},
        Meddling{"TheOtherGaveBackSomeOfItsUnits",
                 [](Programs& p) { ASSERT_EQ(releaseBandwidth(*p.other, 100), kIOReturnSuccess); }, true, kUnits},
        // The first also took channel 10 and 100 units for the computer's own stream, which end with it.
        Meddling{"TheOtherGaveBackItsUnitsBesideTheFirstsOwnStream",
                 [](Programs& p) {
                     ASSERT_EQ(allocateChannel(*p.first, 10), kIOReturnSuccess);
                     ASSERT_EQ(allocateBandwidth(*p.first, 100), kIOReturnSuccess);
                     ASSERT_EQ(releaseBandwidth(*p.other, kUnits), kIOReturnSuccess);
                 },
                 true, kUnits},
        // The other stopped the device too, but ended before it gave back the channel.
        Meddling{"TheOtherGaveBackItsUnitsAndStoppedTheDevice",
                 [](Programs& p) {
                     ASSERT_EQ(releaseBandwidth(*p.other, kUnits), kIOReturnSuccess);
                     writeKsv(*p.other, ksv::kIspBandwidth, 0);
                     writeKsv(*p.other, ksv::kIspStart, kAttribute);
                 },
                 false, 0},
        Meddling{"TheOtherStoppedTheStream", [](Programs& p) { stopOutput(*p.other); }, false, 0},
        Meddling{"TheFirstEndedThenTheOtherStoppedTheStream",
                 [](Programs& p) {
                     p.first.reset();
                     stopOutput(*p.other);
                 },
                 false, 0},
        // The other loaded a configuration over what the first left, as the demo does each run: took the units of
        // its stream first, stopped the stream it found, and started it again on the same channel.
        Meddling{"TheFirstEndedThenTheOtherRestartedTheStream",
                 [](Programs& p) {
                     p.first.reset();
                     ASSERT_EQ(allocateBandwidth(*p.other, kUnits), kIOReturnSuccess);
                     stopOutput(*p.other);
                     ASSERT_EQ(allocateChannel(*p.other, kChannel), kIOReturnSuccess);
                     startOutput(*p.other);
                 },
                 true, kUnits},
        // The other stopped the device and gave back the channel, and ended before it gave back the units.
        Meddling{"TheFirstEndedThenTheOtherStoppedTheStreamButForItsUnits",
                 [](Programs& p) {
                     p.first.reset();
                     writeKsv(*p.other, ksv::kIspStart, kAttribute);
                     ASSERT_EQ(releaseChannel(*p.other, kChannel), kIOReturnSuccess);
                 },
                 false, 0}),
    [](const testing::TestParamInfo<Meddling>& param) { return std::string(param.param.name); });

// The units a program gives back when it stops a stream another program started, and still runs, are given back
// once: not again when that other program goes, whether the channel or the units go back first. A third program
// took 1000 units meanwhile, which stay its own.
TEST_F(ClientResources, UnitsAnotherProgramGaveBackAreNotGivenBackAgain) {
    const struct {
        const char* name;
        void (*stop)(SimClient& menu);
    } kStops[] = {
        {"the units first, as a transporter does", &stopOutput},
        {"the channel first",
         [](SimClient& menu) {
             writeKsv(menu, ksv::kIspStart, kAttribute);
             ASSERT_EQ(releaseChannel(menu, kChannel), kIOReturnSuccess);
             ASSERT_EQ(releaseBandwidth(menu, kUnits), kIOReturnSuccess);
         }},
    };
    constexpr UInt32 kThirdsUnits = 1000;
    for (const auto& stop : kStops) {
        SimClient menu(m_socket, "menu");
        SimClient third(m_socket, "third");
        {
            SimClient patchbay(m_socket, "patchbay");
            ASSERT_EQ(allocateChannel(patchbay, kChannel), kIOReturnSuccess);
            ASSERT_EQ(allocateBandwidth(patchbay, kUnits), kIOReturnSuccess);
            startOutput(patchbay);
            stop.stop(menu);
            ASSERT_EQ(bandwidthAvailable(menu), IsochResourceManager::kInitialBandwidth) << stop.name;
            ASSERT_EQ(allocateBandwidth(third, kThirdsUnits), kIOReturnSuccess);
        }
        // Asked after the patchbay went: the server serves hang-ups first.
        EXPECT_EQ(bandwidthAvailable(menu), IsochResourceManager::kInitialBandwidth - kThirdsUnits) << stop.name;
        EXPECT_EQ(channelsHi(menu), IsochResourceManager::kAllChannelsFree) << stop.name;
        ASSERT_EQ(releaseBandwidth(third, kThirdsUnits), kIOReturnSuccess);
    }
}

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
