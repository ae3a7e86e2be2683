// What a program's isochronous channels and bandwidth become when it goes away, on a studio of the computer and a
// KSV device served on a thread of the test: decided when it goes, from the bus, a channel stays taken with the
// bandwidth its stream records where the device streams on it, for the next program to read back from the device
// and change; everything else the program held goes back at once, whatever it did last. Each program is a client
// of the daemon; one that goes away closes its socket.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "DaemonTestSupport.h"
#include "fwsim/bus/FwAddress.h"
#include "fwsim/bus/Irm.h"
#include "fwsim/devices/hb7/HB7DeviceRegisterMap.h"
#include "fwsim/devices/ksv/KsvModel.h"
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

// The bandwidth units the output port records for its stream.
UInt32 recordedUnits(SimClient& client) { return readKsv(client, ksv::kIspBandwidth) & ksv::kIspBandwidthBits; }

// And stops it again as its transporter does: the bandwidth recorded in the port given back, the port's record of
// it cleared, the port stopped; then the channel given back.
void stopOutput(SimClient& client) {
    ASSERT_EQ(releaseBandwidth(client, recordedUnits(client)), kIOReturnSuccess);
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
    explicit ClientResources(const char* studio = kKsvStudio) : m_socket(m_folder.path() + "/simd.sock") {
        ScenarioLoad load = loadScenarioText(studio, "ksv.json");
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

// A program gives back the units of a stream another started and stops the device, but ends before it gives back
// the channel. Once both have gone, whichever went first, the units are back once: not twice when the starter
// goes with every unit of the bus free already, nor taken again for a stream that no longer runs.
TEST_F(ClientResources, UnitsGivenBackForAnotherAreBackOnceWhoeverGoesFirst) {
    for (const bool starterFirst : {true, false}) {
        const std::string order = starterFirst ? "the starter went first" : "the stopper went first";
        SimClient looker(m_socket, "looker");
        {
            std::optional<SimClient> starter(std::in_place, m_socket, "patchbay");
            std::optional<SimClient> stopper(std::in_place, m_socket, "menu");
            ASSERT_EQ(allocateChannel(*starter, kChannel), kIOReturnSuccess);
            ASSERT_EQ(allocateBandwidth(*starter, kUnits), kIOReturnSuccess);
            startOutput(*starter);
            ASSERT_EQ(releaseBandwidth(*stopper, kUnits), kIOReturnSuccess);
            writeKsv(*stopper, ksv::kIspBandwidth, 0);
            writeKsv(*stopper, ksv::kIspStart, kAttribute);
            (starterFirst ? starter : stopper).reset();
            looker.busInfo();  // answered once the server has dropped the one that went first
        }
        // Asked after both went: the server serves hang-ups first.
        EXPECT_EQ(bandwidthAvailable(looker), IsochResourceManager::kInitialBandwidth) << order;
        EXPECT_EQ(channelsHi(looker), IsochResourceManager::kAllChannelsFree) << order;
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

// A QD4 fresh from power-up, its transmitters without channels, where channel 0 is free.
const char kQd4Studio[] = R"({
  "name": "A QD4",
  "controllers": [
    { "computer": { "guid": "0x000A2700000000AA" },
      "nodes": [ { "model": "hb7", "guid": "0x4C7E1500000AB0D4", "params": { "profile": "qd4" } } ] }
  ]
})";

class ClientResourcesOfAQd4 : public ClientResources {
protected:
    ClientResourcesOfAQd4() : ClientResources(kQd4Studio) {}

    static UInt16 qd4Node(SimClient& client) {
        for (const wire::NodeView& node : client.busView().nodes)
            if (node.guid == 0x4C7E1500000AB0D4ull) return node.nodeId;
        throw std::runtime_error("no QD4 on the bus");
    }
    static void writeQd4(SimClient& client, UInt64 address, std::vector<UInt8> bytes) {
        wire::TransactionRequest write;
        write.kind = static_cast<UInt8>(TxKind::WriteBlock);
        write.destination = qd4Node(client);
        write.offset = address;
        write.data = std::move(bytes);
        write.length = static_cast<UInt32>(write.data.size());
        ASSERT_EQ(client.transaction(write).status, kIOReturnSuccess);
    }
    // A transmit stream's request quadlet: its bandwidth in the high half, its channel in the low half.
    static void request(SimClient& client, UInt32 stream, UInt16 units, UInt16 channel) {
        writeQd4(client, hb7dev::tarnRegister(hb7dev::kFirstRequest + 4 * stream),
                 {static_cast<UInt8>(units >> 8), static_cast<UInt8>(units), static_cast<UInt8>(channel >> 8),
                  static_cast<UInt8>(channel)});
    }
    static void txControl(SimClient& client, UInt8 state) {
        writeQd4(client, hb7dev::tarnRegister(hb7dev::kTxControl), {state});
    }
};

// A program starts the QD4's transmitters as the enabler and its transporter do where channel 0 is free: the HB7's
// transmitter, whose channel register names none, reads as wanting channel 0, which the enabler takes and leaves
// unwritten; the LQ6's, also reading 0, is given channel 2 and told so. Each stream's units are taken and
// requested, then TX control set. The firmware sends nothing for the HB7's transmitter, but when the program goes,
// the bus keeps its channel and units with the LQ6's: the next program finds the firmware transmitting, holds both
// channels and gives back every request's units when it stops it, and the bus is whole, each unit given back once.
TEST_F(ClientResourcesOfAQd4, ATransmitterTheFirmwareRunsWithoutAChannelKeepsWhatItWasGiven) {
    constexpr UInt8 kHb7Channel = 0;
    constexpr UInt8 kLq6Channel = 2;
    constexpr UInt16 kMidiLineUnits = 187;
    constexpr UInt16 kAudioUnits = 923;
    const UInt32 initial = IsochResourceManager::kInitialBandwidth;
    {
        SimClient patchbay(m_socket, "patchbay");
        ASSERT_EQ(allocateChannel(patchbay, kHb7Channel), kIOReturnSuccess);
        ASSERT_EQ(allocateChannel(patchbay, kLq6Channel), kIOReturnSuccess);
        writeQd4(patchbay, hb7dev::lq6Register(0, hb7dev::kLQ6TxChannel), {hb7dev::kTxChannelValid | kLq6Channel});
        request(patchbay, 1, kAudioUnits, kLq6Channel);
        request(patchbay, 0, kMidiLineUnits, kHb7Channel);
        ASSERT_EQ(allocateBandwidth(patchbay, kAudioUnits), kIOReturnSuccess);
        ASSERT_EQ(allocateBandwidth(patchbay, kMidiLineUnits), kIOReturnSuccess);
        txControl(patchbay, 1);
    }
    std::optional<SimClient> menu(std::in_place, m_socket, "menu");
    EXPECT_EQ(channelsHi(*menu), ~(channelMask(kHb7Channel) | channelMask(kLq6Channel)));
    EXPECT_EQ(bandwidthAvailable(*menu), initial - kMidiLineUnits - kAudioUnits);

    // Stopped as its transporter stops it: the requests withdrawn, TX control cleared, what they held given back;
    // then the enabler gives back the channels it took over.
    request(*menu, 1, 0, kLq6Channel);
    request(*menu, 0, 0, kHb7Channel);
    txControl(*menu, 0);
    ASSERT_EQ(releaseBandwidth(*menu, kAudioUnits), kIOReturnSuccess);
    ASSERT_EQ(releaseBandwidth(*menu, kMidiLineUnits), kIOReturnSuccess);
    ASSERT_EQ(releaseChannel(*menu, kLq6Channel), kIOReturnSuccess);
    ASSERT_EQ(releaseChannel(*menu, kHb7Channel), kIOReturnSuccess);
    EXPECT_EQ(channelsHi(*menu), IsochResourceManager::kAllChannelsFree);
    EXPECT_EQ(bandwidthAvailable(*menu), initial);

    SimClient looker(m_socket, "looker");
    menu.reset();
    EXPECT_EQ(channelsHi(looker), IsochResourceManager::kAllChannelsFree) << "once the menu application went";
    EXPECT_EQ(bandwidthAvailable(looker), initial) << "once the menu application went";
}

// Whose units came back, in every order programs start, stop and leave the KSV's output stream. Each program is a
// letter; it joins at its first step. Beside them another bus client holds channel 0 and 200 units from the start
// and after every reset.
const char kKsvBesideAnotherBusClient[] = R"({
  "name": "A KSV device beside another bus client",
  "controllers": [
    { "computer": { "guid": "0x000A2700000000AA" },
      "irm": { "channels": [ 0 ], "bandwidth": 200 },
      "nodes": [ { "model": "ksv", "guid": "0x4C7E15F0000700C1" } ] }
  ]
})";
constexpr UInt8 kOtherClientsChannel = 0;
constexpr UInt32 kOtherClientsUnits = 200;
// The channel of a stream of the computer's own, which ends with its program.
constexpr UInt8 kOwnChannel = 10;

enum class Act {
    Take,                // takes `units` of its own
    TakeOwnChannel,      // takes channel 10 for a stream of the computer's own
    TakeNamedChannel,    // takes channel 9, which the stopped port still names, for a stream of the computer's own
    Start,               // takes channel 9 and 320 units and starts the KSV's output on them
    Stop,                // stops the output as a transporter does: the units its port records, then the port, then
                         // its channel
    StopChannelFirst,    // stops the port, gives back its channel, then the units the port records
    Resize,              // changes the running output's units to `units`, keeping its channel, as the KSV's
                         // transporter does: stops the port, gives back what it records, takes the new figure,
                         // writes it and starts the port
    GiveBackUnitsAndGo,  // gives back the output's 320 units while the port still runs, and ends at once
    GiveBackUnits,       // gives back the units the running port records, which it never took, and stays
    Go,                  // ends (closes its socket)
    Reset,               // resets the bus
    DeviceStops,         // the KSV stops the output on its own (no program writes to it)
};

struct Step {
    char program;
    Act act;
    UInt32 units = 0;
};

struct Order {
    const char* name;
    std::vector<Step> steps;
};

void PrintTo(const Order& order, std::ostream* out) { *out << order.name; }

// Who holds the KSV output's channel, or the units it streams on.
constexpr char kNobody = 0;
constexpr char kDevices = '*';  // programs that went left them to the device that streams on them

// What the row says the bus holds: what the live programs hold, of their own and of the KSV's output, and what
// departed programs left to the KSV while it streams on it; and what it reads beside that.
struct World {
    std::map<char, UInt32> units;     // of their own
    std::map<char, UInt32> channels;  // of their own (CHANNELS_AVAILABLE_HI bits)
    // Units a live program gave back that it never held: the resource manager cannot refuse the swap, so the bus
    // reads them free beside what is true until that program goes.
    std::map<char, UInt32> givenBack;
    bool streams = false;
    UInt32 streamUnits = 0;  // what the port records
    char channelHolder = kNobody;
    char unitsHolder = kNobody;  // the program that set the output running with its units, or the devices

    void apply(const Step& step) {
        const char p = step.program;
        switch (step.act) {
            case Act::Take: units[p] += step.units; break;
            case Act::TakeOwnChannel: channels[p] |= channelMask(kOwnChannel); break;
            case Act::TakeNamedChannel: channels[p] |= channelMask(kChannel); break;
            case Act::Start:
                streams = true;
                streamUnits = kUnits;
                channelHolder = unitsHolder = p;
                break;
            case Act::Resize:
            case Act::Stop:
            case Act::StopChannelFirst:
                // What the port records goes back, whoever held it (nobody, across a reset).
                if (unitsHolder == kNobody) givenBack[p] += streamUnits;
                if (step.act == Act::Resize) {
                    streamUnits = step.units;
                    unitsHolder = p;
                    break;
                }
                streams = false;
                channelHolder = unitsHolder = kNobody;
                break;
            case Act::GiveBackUnits: givenBack[p] += streamUnits; break;
            case Act::GiveBackUnitsAndGo:
            case Act::Go:
                units.erase(p);
                channels.erase(p);
                givenBack.erase(p);
                // What it held of the output stays while the KSV streams on it; what it left earlier is decided
                // again.
                for (char* holder : {&channelHolder, &unitsHolder})
                    if (*holder == p || *holder == kDevices) *holder = streams ? kDevices : kNobody;
                break;
            case Act::Reset:
                units.clear();
                channels.clear();
                givenBack.clear();
                channelHolder = unitsHolder = kNobody;  // the port still runs, on resources nobody holds now
                break;
            case Act::DeviceStops: streams = false; break;
        }
    }
    // IEEE 1394: 4915 units free after a reset, less the other bus client's, the live programs' own and those
    // held for the stream a device sends on; beside that, what live programs gave back that they never held.
    UInt32 bandwidthAvailable() const {
        UInt32 taken = kOtherClientsUnits + (unitsHolder != kNobody ? streamUnits : 0);
        for (const auto& [program, held] : units) taken += held;
        UInt32 over = 0;
        for (const auto& [program, given] : givenBack) over += given;
        return 4915 - taken + over;
    }
    UInt32 channelsAvailableHi() const {
        UInt32 taken = channelMask(kOtherClientsChannel) | (channelHolder != kNobody ? channelMask(kChannel) : 0);
        for (const auto& [program, held] : channels) taken |= held;
        return ~taken;
    }
};

void act(SimClient& program, const Step& step) {
    switch (step.act) {
        case Act::Take: ASSERT_EQ(allocateBandwidth(program, step.units), kIOReturnSuccess); break;
        case Act::TakeOwnChannel: ASSERT_EQ(allocateChannel(program, kOwnChannel), kIOReturnSuccess); break;
        case Act::TakeNamedChannel:
            ASSERT_EQ(readKsv(program, ksv::kIspIsochChannel) & (ksv::kIspChannelValid | ksv::kIspChannelBits),
                      kValidChannel | kChannel)
                << "the stopped port no longer names the channel it sent on";
            ASSERT_EQ(allocateChannel(program, kChannel), kIOReturnSuccess);
            break;
        case Act::Start:
            ASSERT_EQ(allocateChannel(program, kChannel), kIOReturnSuccess);
            ASSERT_EQ(allocateBandwidth(program, kUnits), kIOReturnSuccess);
            startOutput(program);
            break;
        case Act::Stop: stopOutput(program); break;
        case Act::StopChannelFirst: {
            const UInt32 recorded = recordedUnits(program);
            writeKsv(program, ksv::kIspStart, kAttribute);
            ASSERT_EQ(releaseChannel(program, kChannel), kIOReturnSuccess);
            ASSERT_EQ(releaseBandwidth(program, recorded), kIOReturnSuccess);
            break;
        }
        case Act::Resize:
            writeKsv(program, ksv::kIspStart, kAttribute);
            ASSERT_EQ(releaseBandwidth(program, recordedUnits(program)), kIOReturnSuccess);
            ASSERT_EQ(allocateBandwidth(program, step.units), kIOReturnSuccess);
            writeKsv(program, ksv::kIspBandwidth, step.units);
            writeKsv(program, ksv::kIspStart, kAttribute | 1);
            break;
        case Act::GiveBackUnitsAndGo: ASSERT_EQ(releaseBandwidth(program, kUnits), kIOReturnSuccess); break;
        case Act::GiveBackUnits: ASSERT_EQ(releaseBandwidth(program, recordedUnits(program)), kIOReturnSuccess); break;
        case Act::Go: break;
        case Act::Reset: program.resetBus(); break;
        case Act::DeviceStops: break;
    }
}

class ClientResourcesInOrder : public ClientResources, public testing::WithParamInterface<Order> {
protected:
    ClientResourcesInOrder() : ClientResources(kKsvBesideAnotherBusClient) {}

    // The KSV's output port stops as its firmware would stop it, with no transaction.
    void stopTheOutputOnItsOwn() {
        std::lock_guard<std::recursive_mutex> lock(m_network->mutex());
        for (Node* node : m_network->controller(0).bus().nodes())
            if (node->model() != nullptr && node->model()->kind() == "ksv")
                static_cast<KsvModel*>(node->model())
                    ->setQuadlet(ksv::kSpaces[ksv::kCoreSpace].offset + ksv::ispRegister(kOutputPort, ksv::kIspRunning),
                                 0);
    }
};

// After every step the bus counts exactly what the other bus client holds, what the live programs hold of their
// own and what the KSV's output runs on: whoever started the stream, whoever resized or stopped it, in whichever
// order the channel and the units went back and whoever went when. Units a live program gave back that it never
// held read free beside that until it goes.
TEST_P(ClientResourcesInOrder, TheBusCountsWhatLiveProgramsHoldAndDevicesStreamOn) {
    SimClient looker(m_socket, "looker");
    std::map<char, std::optional<SimClient>> programs;
    World world;
    int number = 0;
    for (const Step& step : GetParam().steps) {
        const std::string where = "after step " + std::to_string(++number) + " of " + step.program;
        if (step.act == Act::DeviceStops) {
            stopTheOutputOnItsOwn();
        } else {
            std::optional<SimClient>& program = programs[step.program];
            if (!program && step.act != Act::Reset) program.emplace(m_socket, std::string(1, step.program));
            act(step.act == Act::Reset ? looker : *program, step);
            if (testing::Test::HasFatalFailure()) return;
            if (step.act == Act::Go || step.act == Act::GiveBackUnitsAndGo) program.reset();
        }
        world.apply(step);
        // Asked after a program went: the server serves hang-ups first.
        ASSERT_EQ(readKsv(looker, ksv::kIspRunning) & 1, world.streams ? 1u : 0u) << "the row does not do as it says";
        EXPECT_EQ(bandwidthAvailable(looker), world.bandwidthAvailable()) << where;
        EXPECT_EQ(channelsHi(looker), world.channelsAvailableHi()) << where;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Orders, ClientResourcesInOrder,
    testing::Values(
        // A program left the stream running; a second, holding 500 units of its own, stops it; a third comes and
        // goes, and the stream's units are not given back a second time.
        Order{"AKeptStreamStoppedByAProgramHoldingItsOwn",
              {{'A', Act::Start}, {'A', Act::Go}, {'B', Act::Take, 500}, {'B', Act::Stop}, {'C', Act::Go},
               {'B', Act::Go}}},
        Order{"AKeptStreamStoppedChannelFirstByAProgramHoldingItsOwn",
              {{'A', Act::Start}, {'A', Act::Go}, {'B', Act::Take, 500}, {'B', Act::StopChannelFirst},
               {'C', Act::Go}, {'B', Act::Go}}},
        // The stopper also runs a stream of the computer's own, as a long-running program does.
        Order{"AKeptStreamStoppedByAProgramWithItsOwnStream",
              {{'B', Act::TakeOwnChannel}, {'B', Act::Take, 100}, {'A', Act::Start}, {'A', Act::Go},
               {'B', Act::StopChannelFirst}, {'C', Act::Go}, {'B', Act::Go}}},
        // A stopped port keeps naming the channel it sent on, which another program then takes for a stream of its
        // own: the channel is that program's alone, never the device's, and goes back with it, whoever goes first.
        Order{"AStoppedOutputsChannelTakenByAnother",
              {{'A', Act::Start}, {'A', Act::Stop}, {'B', Act::TakeNamedChannel}, {'B', Act::Take, 100},
               {'A', Act::Go}, {'C', Act::Go}, {'B', Act::Go}}},
        Order{"AStoppedOutputsChannelTakenByAnotherThatGoesFirst",
              {{'A', Act::Start}, {'A', Act::StopChannelFirst}, {'B', Act::TakeNamedChannel}, {'B', Act::Go},
               {'A', Act::Go}}},
        Order{"AKeptStreamStoppedAndItsChannelTakenByAThird",
              {{'A', Act::Start}, {'A', Act::Go}, {'B', Act::Stop}, {'C', Act::TakeNamedChannel}, {'B', Act::Go},
               {'C', Act::Go}}},
        // The program that started the stream is still there when another stops it, and goes later.
        Order{"StartedByALiveProgramStoppedByAnother",
              {{'A', Act::Start}, {'B', Act::Take, 500}, {'B', Act::Stop}, {'A', Act::Go}, {'B', Act::Go}}},
        Order{"StartedByALiveProgramStoppedChannelFirstByAnother",
              {{'A', Act::Start}, {'B', Act::Take, 500}, {'B', Act::StopChannelFirst}, {'A', Act::Go},
               {'B', Act::Go}}},
        Order{"StartedByALiveProgramStoppedByAnotherThatGoesFirst",
              {{'A', Act::Start}, {'B', Act::Take, 500}, {'B', Act::StopChannelFirst}, {'B', Act::Go},
               {'A', Act::Go}}},
        // The stopper goes at once.
        Order{"StoppedByAProgramThatGoesAtOnce",
              {{'A', Act::Start}, {'B', Act::Stop}, {'B', Act::Go}, {'A', Act::Go}}},
        Order{"AKeptStreamStoppedByAProgramThatGoesAtOnce",
              {{'A', Act::Start}, {'A', Act::Go}, {'B', Act::Take, 500}, {'C', Act::StopChannelFirst},
               {'C', Act::Go}, {'B', Act::Go}}},
        // Its units given back while the device still streams: the stream keeps them, taken back.
        Order{"AKeptStreamsUnitsGivenBackWhileItRuns",
              {{'A', Act::Start}, {'A', Act::Go}, {'B', Act::Take, 500}, {'C', Act::GiveBackUnitsAndGo},
               {'B', Act::Go}}},
        Order{"ALiveProgramsStreamsUnitsGivenBackWhileItRuns",
              {{'A', Act::Start}, {'B', Act::Take, 500}, {'C', Act::GiveBackUnitsAndGo}, {'A', Act::Go},
               {'B', Act::Go}}},
        Order{"AKeptStreamsUnitsGivenBackWhileItRunsByAProgramHoldingItsOwn",
              {{'A', Act::Start}, {'A', Act::Go}, {'B', Act::Take, 500}, {'B', Act::GiveBackUnitsAndGo}}},
        Order{"TwoDeparturesInARow",
              {{'A', Act::Start}, {'A', Act::TakeOwnChannel}, {'A', Act::Take, 100}, {'B', Act::Take, 500},
               {'A', Act::Go}, {'B', Act::Go}, {'C', Act::Stop}, {'C', Act::Go}}},
        // The next program takes the units of the stream it finds first, stops it and starts it again.
        Order{"AKeptStreamRestartedByTheNextProgram",
              {{'A', Act::Start}, {'A', Act::Go}, {'B', Act::Take, kUnits}, {'B', Act::Stop}, {'B', Act::Start},
               {'B', Act::Go}, {'C', Act::Stop}, {'C', Act::Go}}},
        // Nobody holds anything of an earlier generation: the stream runs on, on resources nobody holds, until a
        // program starts it again in the new one.
        Order{"AResetBetween",
              {{'A', Act::Start}, {'A', Act::Go}, {'B', Act::Take, 500}, {'R', Act::Reset}, {'C', Act::Take, 200},
               {'B', Act::Go}, {'D', Act::Start}, {'D', Act::Go}, {'C', Act::StopChannelFirst}, {'C', Act::Go}}},
        // A program resizes a running stream another left, keeping its channel; a bystander that took nothing
        // comes and goes, and the stream keeps the units it now runs on, no more and no fewer; a later program
        // stops it and the bus is whole again.
        Order{"AKeptStreamResizedUpByAnother",
              {{'A', Act::Start}, {'A', Act::Go}, {'B', Act::Resize, 640}, {'C', Act::Go}, {'B', Act::Go},
               {'D', Act::Stop}, {'D', Act::Go}}},
        Order{"AKeptStreamResizedDownByAnother",
              {{'A', Act::Start}, {'A', Act::Go}, {'B', Act::Resize, 160}, {'C', Act::Go}, {'B', Act::Go},
               {'D', Act::Stop}, {'D', Act::Go}}},
        // The resizer goes before the bystander.
        Order{"AKeptStreamResizedByAnotherThatGoesFirst",
              {{'A', Act::Start}, {'A', Act::Go}, {'B', Act::Resize, 640}, {'B', Act::Go}, {'C', Act::Go},
               {'D', Act::StopChannelFirst}, {'D', Act::Go}}},
        Order{"AKeptStreamResizedDownByAnotherThatGoesFirst",
              {{'A', Act::Start}, {'A', Act::Go}, {'B', Act::Resize, 160}, {'B', Act::Go}, {'C', Act::Go},
               {'D', Act::Stop}, {'D', Act::Go}}},
        // The starter resizes its own stream.
        Order{"ResizedUpByTheStarter",
              {{'A', Act::Start}, {'A', Act::Resize, 640}, {'C', Act::Go}, {'A', Act::Go}, {'D', Act::Go},
               {'E', Act::Stop}, {'E', Act::Go}}},
        Order{"ResizedDownByTheStarter",
              {{'A', Act::Start}, {'A', Act::Resize, 160}, {'C', Act::Go}, {'A', Act::Go}, {'D', Act::Go},
               {'E', Act::Stop}, {'E', Act::Go}}},
        // Another resizes the stream of a starter still there; either goes first.
        Order{"ALiveProgramsStreamResizedByAnotherThatGoesFirst",
              {{'A', Act::Start}, {'B', Act::Resize, 640}, {'C', Act::Go}, {'B', Act::Go}, {'D', Act::Go},
               {'A', Act::Go}, {'E', Act::Go}, {'F', Act::Stop}, {'F', Act::Go}}},
        Order{"ALiveProgramsStreamResizedDownByAnotherThatGoesLast",
              {{'A', Act::Start}, {'B', Act::Resize, 160}, {'C', Act::Go}, {'A', Act::Go}, {'D', Act::Go},
               {'B', Act::Go}, {'E', Act::Go}, {'F', Act::Stop}, {'F', Act::Go}}},
        // The starter, still there, stops the stream another resized: it gives back what the port records.
        Order{"ResizedByAnotherStoppedByTheStarter",
              {{'A', Act::Start}, {'B', Act::Take, 500}, {'B', Act::Resize, 640}, {'A', Act::Stop}, {'C', Act::Go},
               {'B', Act::Go}, {'A', Act::Go}}},
        // A third program stops the stream another resized, while the resizer is still there.
        Order{"AKeptStreamResizedByAnotherStoppedByAThird",
              {{'A', Act::Start}, {'A', Act::Go}, {'B', Act::Resize, 640}, {'C', Act::StopChannelFirst},
               {'C', Act::Go}, {'B', Act::Go}}},
        // Resized twice, by two programs.
        Order{"AKeptStreamResizedByTwoPrograms",
              {{'A', Act::Start}, {'A', Act::Go}, {'B', Act::Resize, 640}, {'C', Act::Resize, 160}, {'D', Act::Go},
               {'B', Act::Go}, {'E', Act::Go}, {'C', Act::Go}, {'F', Act::Stop}, {'F', Act::Go}}},
        // The device stops the stream after it was resized: what a live program holds for it stays that
        // program's until it goes; what departed programs left goes back when the next program goes.
        Order{"AResizedStreamTheDeviceStopsWhileTheResizerIsThere",
              {{'A', Act::Start}, {'A', Act::Go}, {'B', Act::Resize, 640}, {'K', Act::DeviceStops}, {'C', Act::Go},
               {'B', Act::Go}}},
        Order{"AResizedStreamTheDeviceStopsAfterTheResizerWent",
              {{'A', Act::Start}, {'A', Act::Go}, {'B', Act::Resize, 160}, {'B', Act::Go}, {'K', Act::DeviceStops},
               {'C', Act::Go}}},
        Order{"AStreamResizedByTheStarterThatTheDeviceStops",
              {{'A', Act::Start}, {'A', Act::Resize, 640}, {'K', Act::DeviceStops}, {'C', Act::Go}, {'A', Act::Go}}},
        // Resized in a generation where nobody took its resources: the resizer gave back units it never held, and
        // took those the stream runs on from then on.
        Order{"AStreamRunningAcrossAResetResizedByAnother",
              {{'A', Act::Start}, {'A', Act::Go}, {'R', Act::Reset}, {'B', Act::Resize, 640}, {'C', Act::Go},
               {'B', Act::Go}, {'D', Act::StopChannelFirst}, {'D', Act::Go}}},
        // A program gives back the units of a stream another started, which it never took, and stays: the bus
        // reads them free beside what is true, also once the stream's holder stopped it and gave them back too,
        // until that program goes; then the daemon takes them back.
        Order{"StreamUnitsGivenBackByALiveProgramThatNeverTookThem",
              {{'A', Act::Start}, {'B', Act::Take, 500}, {'O', Act::GiveBackUnits}, {'A', Act::Stop},
               {'C', Act::Go}, {'O', Act::Go}, {'A', Act::Go}, {'B', Act::Go}}},
        Order{"AKeptStreamsUnitsGivenBackByALiveProgramThatNeverTookThem",
              {{'A', Act::Start}, {'A', Act::Go}, {'O', Act::GiveBackUnits}, {'C', Act::Go}, {'O', Act::Go},
               {'D', Act::Stop}, {'D', Act::Go}}}),
    [](const testing::TestParamInfo<Order>& param) { return std::string(param.param.name); });

}  // namespace
