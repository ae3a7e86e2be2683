// Outputs of devices connected to the computer, saved as the last configuration, disconnected and restored on
// the simulated studio: the computer listens to each again where the device sends it, on the channel of the
// device stream that carries it and at the place the device reports there. A KSV sends everything on one stream;
// a test device sends outputs 1-8 and its first MIDI output on one stream, 9-16 and its second MIDI output on
// another, each numbered from 0 again.
#include <ostream>
#include <string>
#include <vector>

#include "ComputerListening.h"
#include "ServiceNetworkFixture.h"

using namespace fwsim;

namespace tarn_test {
namespace {

constexpr UInt64 kKsv = 0x4C7E1500000000C1ull;

// An output of a device, by its index among the device's outputs of that type.
struct Output {
    UInt64 device;
    UInt32 type;
    std::size_t index;
};

struct Studio {
    const char* name;
    KsvDevice ksv;
    std::vector<Output> toComputer;
};

void PrintTo(const Studio& studio, std::ostream* out) { *out << studio.name; }

const Output kTestDeviceOnTwoStreams[] = {
    {kGuidA, kPlugTypeAudio, 1}, {kGuidA, kPlugTypeAudio, 9}, {kGuidA, kPlugTypeMIDI, 0}, {kGuidA, kPlugTypeMIDI, 1}};

std::vector<Output> withTestDevice(std::vector<Output> ksvOutputs) {
    ksvOutputs.insert(ksvOutputs.end(), std::begin(kTestDeviceOnTwoStreams), std::end(kTestDeviceOnTwoStreams));
    return ksvOutputs;
}

const Studio kStudios[] = {
    {"AKsv", KsvDevice{.guid = kKsv},
     withTestDevice({{kKsv, kPlugTypeAudio, 0}, {kKsv, kPlugTypeAudio, 2}, {kKsv, kPlugTypeMIDI, 0}})},
    {"AKsvMIDIInterface", KsvDevice{.guid = kKsv, .plugLayouts = 1},
     withTestDevice({{kKsv, kPlugTypeAudio, 3}, {kKsv, kPlugTypeMIDI, 0}, {kKsv, kPlugTypeMIDI, 2}})},
};

class RestoredComputerStreams : public ServiceNetworkFixture, public testing::WithParamInterface<Studio> {
protected:
    void SetUp() override { start(SimNetwork::withComputerAnd(GetParam().ksv, TestNode{.guid = kGuidA})); }

    // Every output connected to the computer is listened to once, where its device sends it.
    void expectHeard(const std::string& when) {
        SCOPED_TRACE(when);
        std::size_t outputs = 0;
        for (UInt64 guid : {kKsv, kGuidA}) {
            for (const Heard& heard : heardFrom(net().streamDevice(), device(guid))) {
                EXPECT_EQ(heard.listeners, 1u) << heard.output;
                EXPECT_EQ(heard.listened, heard.sent) << heard.output;
                ++outputs;
            }
        }
        EXPECT_EQ(outputs, GetParam().toComputer.size());
    }
};

TEST_P(RestoredComputerStreams, EachOutputIsListenedToWhereItIsSentConnectedAndRestored) {
    // The KSV is the word-clock master.
    plug(device(kKsv), kOut, kPlugTypeWordClock)->connect(plug(device(kGuidA), kIn, kPlugTypeWordClock), false);
    for (const Output& o : GetParam().toComputer) {
        VelmorTarn::ITarnPlug* output = plug(device(o.device), kOut, o.type, o.index);
        ASSERT_NE(output, nullptr);
        connectToComputer(output, output->getNickName());
    }
    expectHeard("connected");
    const std::set<Connection> connected = connections();

    service().saveLastConfiguration();
    service().disconnectAll();
    ASSERT_FALSE(anyConnection());
    // Two outputs at one place in two streams of a device, gathered into one computer stream, were refused as
    // a duplicate (1011).
    ASSERT_EQ(failureOf([&] { service().loadLastConfiguration(); }), 0);
    EXPECT_EQ(connections(), connected);
    expectHeard("restored");
}

// A connection to the computer that the bus refused (no room for the device's stream) leaves the computer's input
// made for it, in the stream the device set aside, hearing nothing. A configuration applied then restores every
// connection of the file, each heard in its own device's stream, and the input left over is gone, whichever output
// it was made for: it took the endpoint id of the file's first input of the computer of its type, and another
// device's output went into the stream set aside for the test device, or an output's own input collided with it
// there (1011).
TEST_P(RestoredComputerStreams, AnInputLeftOverFromARefusedConnectionTakesNoOtherDevicesPlace) {
    plug(device(kKsv), kOut, kPlugTypeWordClock)->connect(plug(device(kGuidA), kIn, kPlugTypeWordClock), false);
    for (const Output& o : GetParam().toComputer) {
        VelmorTarn::ITarnPlug* output = plug(device(o.device), kOut, o.type, o.index);
        ASSERT_NE(output, nullptr);
        connectToComputer(output, output->getNickName());
    }
    const std::set<Connection> connected = connections();
    const std::string text = configuration();
    for (const Output& refused : GetParam().toComputer) {
        // The output's connection is made again and refused: its new input stays.
        VelmorTarn::ITarnPlug* output = plug(device(refused.device), kOut, refused.type, refused.index);
        SCOPED_TRACE("the input left over for " + output->getNickName());
        std::vector<VelmorTarn::ITarnPlug*> heard;
        output->getConnections(heard);
        ASSERT_EQ(heard.size(), 1u);
        output->disconnect(heard.front(), false);
        ASSERT_NE(computerInputFor(output, output->getNickName()), nullptr);

        ASSERT_EQ(failureOf([&] { service().setConfiguration(text, false, false, false); }), 0);
        EXPECT_EQ(connections(), connected);
        expectHeard("restored");
        std::vector<VelmorTarn::ITarnPlug*> plugs;
        computer()->getPlugs(plugs);
        for (VelmorTarn::ITarnPlug* input : plugs) {
            if (!input->isDestination() || input->getPlugType() == kPlugTypeWordClock) continue;
            std::vector<VelmorTarn::ITarnPlug*> peers;
            input->getConnections(peers);
            EXPECT_FALSE(peers.empty()) << "the computer keeps an input that hears nothing: " << input->getNickName();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Studios, RestoredComputerStreams, testing::ValuesIn(kStudios),
                         [](const testing::TestParamInfo<Studio>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace tarn_test
