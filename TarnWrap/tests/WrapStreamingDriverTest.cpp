// Connections between a device and the computer's streaming driver on a simulated studio: the driver's mirror
// plugs follow the device's channel maps and MIDI plugs, the clock runs from the master, a failed mirroring
// takes back the plugs it made, and the computer listens to each output where the device sends it.
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "CTarnPlug.h"
#include "ComputerListening.h"
#include "WrapNetworkFixture.h"
#include "WrapState.h"

using namespace fwsim;
using VelmorTarn::ITarnDevice;
using VelmorTarn::ITarnPlug;
using VelmorTarn::kPlugTypeAudio;
using VelmorTarn::kPlugTypeMIDI;
using VelmorTarn::kPlugTypeWordClock;

namespace tarn_test {
namespace {

class WrapStreamingDriver : public WrapNetworkFixture {
protected:
    // A with one stream each way (8 audio channels and a MIDI port that share it) and an output channel map of
    // `types` and `selection`, walked in the order "A"; no input channel selected.
    void startWithOutputMap(const std::string& types, const std::string& selection) {
        TestTransporters::script(kGuidA, [types, selection](CTestTransporter& t) {
            t.script().removeLastStream(false);
            t.script().removeLastStream(true);
            t.script().halProperties["audioOutputChanMask"] = types;
            t.script().halProperties["selOutputChanMask"] = selection;
            t.script().halProperties["outputConnectionOrder"] = "A";
            t.script().halProperties["audioInputChanMask"] = "AA";
            t.script().halProperties["selInputChanMask"] = "--";
            t.script().halProperties["inputConnectionOrder"] = "A";
        });
        start(SimNetwork::withComputerAnd(TestNode{.guid = kGuidA}, TestNode{.guid = kGuidB}));
    }
    void connectA() {
        UInt32 keys[4] = {};
        UInt32 count = 0;
        wrap_device_getStreamingDriverIsochIDs(device(kGuidA), keys, 4, &count);
        ASSERT_GE(count, 1u);
        WrapConnectDeviceToStreamingDriver(device(kGuidA), computer(), false, keys[0], keys[0]);
    }
    // The device's plugs of one direction and type that are connected to the computer, by position.
    static std::vector<std::size_t> positionsConnectedToComputer(ITarnDevice* d, bool isDst, UInt32 type) {
        std::vector<unsigned int> ids;
        d->getPlugIds(isDst, type, ids);
        std::vector<std::size_t> found;
        for (std::size_t i = 0; i < ids.size(); ++i) {
            std::vector<ITarnPlug*> peers;
            d->getPlug(isDst, type, ids[i])->getConnections(peers);
            for (ITarnPlug* peer : peers) {
                if (peer->getParentDevice() == computer()) found.push_back(i);
            }
        }
        return found;
    }
    static std::size_t computerPlugCount() {
        std::vector<ITarnPlug*> plugs;
        computer()->getPlugs(plugs);
        return plugs.size();
    }
};

TEST_F(WrapStreamingDriver, SelectedOutputChannelsMidiAndTheClockAreMirrored) {
    startWithOutputMap("AAAA", "-X-X");
    WrapSetClockMaster(device(kGuidB));
    script(kGuidB).clearLog();
    connectA();

    EXPECT_EQ(positionsConnectedToComputer(device(kGuidA), false, kPlugTypeAudio), (std::vector<std::size_t>{1, 3}));
    EXPECT_TRUE(positionsConnectedToComputer(device(kGuidA), true, kPlugTypeAudio).empty());
    EXPECT_EQ(positionsConnectedToComputer(device(kGuidA), false, kPlugTypeMIDI), (std::vector<std::size_t>{0}));
    EXPECT_EQ(positionsConnectedToComputer(device(kGuidA), true, kPlugTypeMIDI), (std::vector<std::size_t>{0}));
    // The clock runs from the master B to A.
    std::vector<ITarnPlug*> peers;
    plug(device(kGuidA), kIn, kPlugTypeWordClock)->getConnections(peers);
    ASSERT_EQ(peers.size(), 1u);
    EXPECT_EQ(peers.front(), plug(device(kGuidB), kOut, kPlugTypeWordClock));
    EXPECT_EQ(script(kGuidB).log({"SetHALProperty"}).back(), "SetHALProperty(WordClockMaster=On)");
    EXPECT_EQ(script(kGuidA).log({"SetHALProperty"}).back(), "SetHALProperty(WordClockMaster=Off)");
}

// Plug ids count up over the life of a process, never reused; a program that has made some four thousand plugs (a
// bus reset makes every device's plugs anew) gives its next ones ids in the range of the enabler's statuses
// (4097-4614), which are plugs all the same.
struct PlugIdsFrom : CTarnPlug {
    static void next(UInt32 id) { m_plugIDCounter = id; }
};

TEST_F(WrapStreamingDriver, PlugIdsInTheRangeOfTheEnablersStatusesAreMirroredAsPlugs) {
    startWithOutputMap("AAAA", "-X-X");
    PlugIdsFrom::next(4097);
    connectA();

    EXPECT_EQ(positionsConnectedToComputer(device(kGuidA), false, kPlugTypeAudio), (std::vector<std::size_t>{1, 3}));
    EXPECT_EQ(positionsConnectedToComputer(device(kGuidA), false, kPlugTypeMIDI), (std::vector<std::size_t>{0}));
    EXPECT_EQ(positionsConnectedToComputer(device(kGuidA), true, kPlugTypeMIDI), (std::vector<std::size_t>{0}));
}

TEST_F(WrapStreamingDriver, WithoutAClockOutputOnTheMasterNoClockIsConnected) {
    // As the library starts, the master is the computer, which has no clock output of its own yet.
    startWithOutputMap("AAAA", "X---");
    script(kGuidA).clearLog();
    connectA();
    EXPECT_EQ(positionsConnectedToComputer(device(kGuidA), false, kPlugTypeAudio), (std::vector<std::size_t>{0}));
    EXPECT_TRUE(positionsConnectedToComputer(device(kGuidA), true, kPlugTypeWordClock).empty());
    EXPECT_TRUE(script(kGuidA).log({"SetHALProperty"}).empty());
}

TEST_F(WrapStreamingDriver, MidiSharingTheAudioStreamIsMirroredAsAudioPlugsCarryingMidi) {
    startWithOutputMap("AAAA", "----");
    ASSERT_TRUE(isIsochChanShared(device(kGuidA)));
    connectA();

    std::vector<ITarnPlug*> plugs;
    computer()->getPlugs(plugs);
    std::size_t audioCarryingMidi = 0;
    for (ITarnPlug* p : plugs) {
        if (!p->isDestination() && p->getPlugType() == kPlugTypeAudio && p->getDataType() == VelmorTarn::kDataTypeMIDI) {
            ++audioCarryingMidi;
        }
    }
    EXPECT_EQ(audioCarryingMidi, 1u);
}

TEST_F(WrapStreamingDriver, AChannelPastTheDevicesPlugsTakesBackTheRunsPlugsAndFails) {
    // Two channels the device has, then one beyond its 8 audio outputs.
    startWithOutputMap(std::string(12, 'A'), "XX---------X");
    const std::size_t before = computerPlugCount();

    EXPECT_THROW(connectA(), std::exception);

    EXPECT_EQ(computerPlugCount(), before);
    EXPECT_TRUE(positionsConnectedToComputer(device(kGuidA), false, kPlugTypeAudio).empty());
}

TEST_F(WrapStreamingDriver, DisconnectingFromTheDriverKeepsConnectionsBetweenDevices) {
    startWithOutputMap("AAAA", "XX--");
    connectStudio();
    connectA();
    ASSERT_FALSE(positionsConnectedToComputer(device(kGuidA), false, kPlugTypeAudio).empty());

    WrapDisconnectFromStreamingDriver(device(kGuidA), computer());

    EXPECT_TRUE(positionsConnectedToComputer(device(kGuidA), false, kPlugTypeAudio).empty());
    std::vector<ITarnPlug*> peers;
    plug(device(kGuidA), kOut, kPlugTypeAudio)->getConnections(peers);
    ASSERT_EQ(peers.size(), 1u);
    EXPECT_EQ(peers.front()->getParentDevice(), device(kGuidB));
}

TEST_F(WrapStreamingDriver, ClockPlugsRunFromTheMasterToTheSlave) {
    startWithOutputMap("AAAA", "----");
    script(kGuidA).clearLog();
    script(kGuidB).clearLog();
    WrapConnectClockPlugs(device(kGuidA), device(kGuidB));
    EXPECT_EQ(positionsConnectedToComputer(device(kGuidB), true, kPlugTypeWordClock).size(), 0u);
    std::vector<ITarnPlug*> peers;
    plug(device(kGuidA), kOut, kPlugTypeWordClock)->getConnections(peers);
    ASSERT_EQ(peers.size(), 1u);
    EXPECT_EQ(peers.front(), plug(device(kGuidB), kIn, kPlugTypeWordClock));
    EXPECT_EQ(script(kGuidA).log({"SetHALProperty"}).back(), "SetHALProperty(WordClockMaster=On)");
    EXPECT_EQ(script(kGuidB).log({"SetHALProperty"}).back(), "SetHALProperty(WordClockMaster=Off)");

    WrapDisconnectClockPlugs(device(kGuidA), device(kGuidB));
    peers.clear();
    plug(device(kGuidA), kOut, kPlugTypeWordClock)->getConnections(peers);
    EXPECT_TRUE(peers.empty());
}

// A device mirrored onto the computer with every output its channel map selects and all its MIDI outputs.
struct MirroredDevice {
    const char* name;
    fwsim::SimNetwork (*network)();
    UInt64 device;
    std::size_t outputs;  // audio and MIDI outputs that reach the computer
};

void PrintTo(const MirroredDevice& c, std::ostream* out) { *out << c.name; }

constexpr UInt64 kKsv = 0x4C7E1500000000C1ull;

fwsim::SimNetwork ksvStudio() {
    return SimNetwork::withComputerAnd(KsvDevice{.guid = kKsv}, TestNode{.guid = kGuidB});
}
// A test device sends outputs 1-8 and its first MIDI output on one stream, 9-16 and its second MIDI output on
// another, each numbered from 0 again; its map selects outputs 2 and 10. It receives one stream.
fwsim::SimNetwork testDeviceOnTwoStreams() {
    TestTransporters::script(kGuidA, [](CTestTransporter& t) {
        t.script().removeLastStream(true);
        t.script().halProperties["audioOutputChanMask"] = std::string(16, 'A');
        t.script().halProperties["selOutputChanMask"] = "-X-------X------";
        t.script().halProperties["outputConnectionOrder"] = "A";
        t.script().halProperties["audioInputChanMask"] = "AA";
        t.script().halProperties["selInputChanMask"] = "--";
        t.script().halProperties["inputConnectionOrder"] = "A";
    });
    return SimNetwork::withComputerAnd(TestNode{.guid = kGuidA}, TestNode{.guid = kGuidB});
}

const MirroredDevice kMirroredDevices[] = {
    {"EveryOutputOfAKsv", ksvStudio, kKsv, 5},
    {"OutputsOnTwoStreamsOfATestDevice", testDeviceOnTwoStreams, kGuidA, 4},
};

class WrapStreamingDriverListening : public WrapNetworkFixture, public testing::WithParamInterface<MirroredDevice> {};

// Each output goes to the computer's stream set aside for the device stream it is sent on, and the computer
// listens to it on that stream's channel at the place the device reports.
TEST_P(WrapStreamingDriverListening, TheComputerListensToEachOutputWhereTheDeviceSendsIt) {
    start(GetParam().network());
    ITarnDevice* mirrored = device(GetParam().device);
    ASSERT_NE(mirrored, nullptr);
    UInt32 keys[4] = {};
    UInt32 count = 0;
    wrap_device_getStreamingDriverIsochIDs(mirrored, keys, 4, &count);
    ASSERT_GE(count, 1u);
    ASSERT_NO_THROW(WrapConnectDeviceToStreamingDriver(mirrored, computer(), false, keys[0], keys[count - 1]));

    const std::vector<Heard> heard = heardFrom(net().streamDevice(), mirrored);
    EXPECT_EQ(heard.size(), GetParam().outputs);
    for (const Heard& output : heard) {
        EXPECT_EQ(output.listeners, 1u) << output.output;
        EXPECT_EQ(output.listened, output.sent) << output.output;
    }
}

INSTANTIATE_TEST_SUITE_P(Devices, WrapStreamingDriverListening, testing::ValuesIn(kMirroredDevices),
                         [](const testing::TestParamInfo<MirroredDevice>& param) {
                             return std::string(param.param.name);
                         });

}  // namespace
}  // namespace tarn_test
