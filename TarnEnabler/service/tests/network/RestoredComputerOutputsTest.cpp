// The computer's outputs made by hand, the computer started as the menu application starts it, saved as the last
// configuration, disconnected and applied again: the computer's output stream carries the same sequences as
// before (the stream device's counts, each MIDI port where it was) and the bus's resource manager holds what it
// held after the connections made by hand, no more. A table of the orders the outputs are made in.
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "ServiceNetworkFixture.h"

using namespace fwsim;

namespace tarn_test {
namespace {

// IEEE 1394 allocation units of one stream of the computer at 48000 Hz on an S400 bus: its overhead of 135 units,
// then 4 units per quadlet (a quadlet at S400 takes four times the time of one at S1600); a packet holds 5 quadlets
// of headers and 8 data blocks, each a quadlet per sequence.
constexpr UInt32 kUnitsPerQuadletAtS400 = 4;
constexpr UInt32 streamUnitsAtS400(UInt32 sequences) { return 135 + (sequences * 8 + 5) * kUnitsPerQuadletAtS400; }

// One output of the computer: to test device B's audio or MIDI input, by its index among B's inputs of that type.
struct Output {
    UInt32 type;
    std::size_t input;
};

struct Order {
    const char* name;
    std::vector<Output> outputs;
    // The sequences the computer's stream carries, worked out from the order: audio sequences first, each in the
    // place it is given; MIDI after them, every MIDI port of a stream in one sequence; MIDI on a stream with no
    // audio follows two placeholder audio sequences.
    UInt32 sequences;
};

void PrintTo(const Order& order, std::ostream* out) { *out << order.name; }

const Order kOrders[] = {
    // Audio at place 0, MIDI at place 1: 2 sequences, 135 + (2 * 8 + 5) * 4 = 219 units.
    {"AudioThenMIDI", {{kPlugTypeAudio, 0}, {kPlugTypeMIDI, 0}}, 2},
    // Audio at places 0 and 1, MIDI at 2: 3 sequences, 135 + (3 * 8 + 5) * 4 = 251 units.
    {"TwoAudioThenMIDI", {{kPlugTypeAudio, 0}, {kPlugTypeAudio, 1}, {kPlugTypeMIDI, 0}}, 3},
    // Two MIDI ports share the sequence after the audio: 2 sequences.
    {"AudioThenTwoMIDIPorts", {{kPlugTypeAudio, 0}, {kPlugTypeMIDI, 0}, {kPlugTypeMIDI, 1}}, 2},
    // Placeholders at places 0 and 1, MIDI at 2: 3 sequences.
    {"MIDIAlone", {{kPlugTypeMIDI, 0}}, 3},
};

// What the computer sends and what the bus holds for it.
struct Sent {
    // Each output stream's audio and MIDI sequence counts as the stream device was told them, by channel.
    std::map<UInt32, std::pair<UInt32, UInt32>> streams;
    // Each MIDI port the stream device sends: (stream channel, sequence number, port). A restore names the
    // computer's ports after the device plugs they serve, so the names are left out.
    std::set<std::tuple<UInt32, UInt32, UInt32>> midiPorts;
    UInt32 bandwidthAvailable = 0;
    UInt32 channelsHi = 0;
    UInt32 channelsLo = 0;
    bool operator==(const Sent&) const = default;
};

void PrintTo(const Sent& sent, std::ostream* out) {
    *out << "bandwidth available " << sent.bandwidthAvailable << ", channels " << std::hex << sent.channelsHi << ' '
         << sent.channelsLo << std::dec << ", streams";
    for (const auto& [channel, counts] : sent.streams) {
        *out << " [channel " << channel << ": " << counts.first << " audio, " << counts.second << " MIDI]";
    }
    for (const auto& [channel, sequence, port] : sent.midiPorts) {
        *out << " [MIDI on channel " << channel << ": sequence " << sequence << " port " << port << "]";
    }
}

class RestoredComputerOutputs : public ServiceNetworkFixture, public testing::WithParamInterface<Order> {
protected:
    void SetUp() override { start(SimNetwork::withComputerAnd(TestNode{.guid = kGuidA}, TestNode{.guid = kGuidB})); }

    // As the menu application does once it has connected a device to the computer.
    void startTheComputer() {
        computer()->stop(kIn);
        computer()->stop(kOut);
        computer()->start(kOut);
        computer()->start(kIn);
    }

    Sent sent() {
        Sent result;
        const StreamDevice& kernel = net().streamDevice();
        std::map<UInt32, UInt32> channelOf;
        for (const auto& [handle, stream] : kernel.isochStreams()) {
            if (stream.input) continue;
            result.streams[stream.channel] = {stream.audioCount, stream.midiCount};
            channelOf[handle] = stream.channel;
        }
        for (const auto& [handle, port] : kernel.midiPlugs()) {
            if (port.input) continue;
            result.midiPorts.insert({channelOf[port.isochStream], port.sequence, port.subSequence});
        }
        result.bandwidthAvailable = net().irm().bandwidthAvailable();
        result.channelsHi = net().irm().channelsAvailableHi();
        result.channelsLo = net().irm().channelsAvailableLo();
        return result;
    }
};

TEST_P(RestoredComputerOutputs, AppliedAgainTheComputerSendsAndHoldsWhatItDidByHand) {
    // A is the word-clock master; the computer sends to B.
    plug(device(kGuidA), kOut, kPlugTypeWordClock)->connect(plug(device(kGuidB), kIn, kPlugTypeWordClock), false);
    std::size_t made = 0;
    for (const Output& o : GetParam().outputs) {
        VelmorTarn::ITarnPlug* input = plug(device(kGuidB), kIn, o.type, o.input);
        ASSERT_NE(input, nullptr);
        connectFromComputer(input, "Computer " + std::to_string(++made));
    }
    startTheComputer();
    const Sent byHand = sent();
    // The test devices take channels only; the computer's one stream holds all the bandwidth taken.
    ASSERT_EQ(byHand.streams.size(), 1u);
    EXPECT_EQ(byHand.streams.begin()->second.first + byHand.streams.begin()->second.second, GetParam().sequences);
    EXPECT_EQ(byHand.bandwidthAvailable, IsochResourceManager::kInitialBandwidth -
                                             streamUnitsAtS400(GetParam().sequences));

    service().saveLastConfiguration();
    service().disconnectAll();
    ASSERT_EQ(net().irm().bandwidthAvailable(), IsochResourceManager::kInitialBandwidth);
    service().loadLastConfiguration();

    EXPECT_EQ(sent(), byHand);
}

INSTANTIATE_TEST_SUITE_P(Orders, RestoredComputerOutputs, testing::ValuesIn(kOrders),
                         [](const testing::TestParamInfo<Order>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace tarn_test
