// The demo's patch on a simulated studio, in process: two outputs of one device, each to a new stream of the
// computer, are both connected, and the computer's stream device listens to each where the device sends it (the
// output's channel, the place in the stream the device reports), patched and applied again.
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ComputerListening.h"
#include "PatchSection.h"
#include "ServiceNetworkFixture.h"
#include "StudioPatch.h"
#include "fwsim/devices/ksv/KsvDevice.h"

namespace tarn_test {
namespace {

constexpr UInt64 kKsv = 0x4C7E1500000000C1ull;

// An output of the studio to a new stream of the computer.
struct ToComputer {
    UInt64 device;
    UInt32 type;
    unsigned plug;  // from 1 among the device's outputs of that type
    const char* stream;
};

struct Case {
    const char* name;
    fwsim::SimNetwork (*network)();
    UInt32 rate;
    std::vector<ToComputer> connections;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

fwsim::SimNetwork ksvAndTestDevice() {
    // A KSV nobody named.
    return fwsim::SimNetwork::withComputerAnd(fwsim::KsvDevice{.guid = kKsv, .nickname = ""},
                                              fwsim::TestNode{.guid = kGuidA});
}

fwsim::SimNetwork midiInterfaceKsvAndTestDevice() {
    return fwsim::SimNetwork::withComputerAnd(fwsim::KsvDevice{.guid = kKsv, .plugLayouts = 1},
                                              fwsim::TestNode{.guid = kGuidA});
}

fwsim::SimNetwork testDevices() {
    return fwsim::SimNetwork::withComputerAnd(fwsim::TestNode{.guid = kGuidA}, fwsim::TestNode{.guid = kGuidB});
}

// A KSV sends everything on one stream, each output at its own place; a test device sends outputs 1-8 and its
// first MIDI output on one stream and outputs 9-16 and its second MIDI output on another, each numbered from 0
// again. The computer's MIDI streams run at 48 kHz: a MIDI output patched before an audio output of its stream at
// 44.1 kHz.
const Case kCases[] = {
    {"TwoAudioOutputsOfAKsvAt88200", ksvAndTestDevice, 88200,
     {{kKsv, kPlugTypeAudio, 2, "A"}, {kKsv, kPlugTypeAudio, 1, "B"}}},
    {"TwoAudioOutputsOfAKsvAt48000", ksvAndTestDevice, 48000,
     {{kKsv, kPlugTypeAudio, 1, "A"}, {kKsv, kPlugTypeAudio, 4, "B"}}},
    {"TwoMIDIOutputsOfAKsvMIDIInterface", midiInterfaceKsvAndTestDevice, 48000,
     {{kKsv, kPlugTypeMIDI, 2, "A"}, {kKsv, kPlugTypeMIDI, 1, "B"}}},
    {"OnePlaceInTwoStreamsOfATestDevice", testDevices, 48000,
     {{kGuidA, kPlugTypeAudio, 2, "A"}, {kGuidA, kPlugTypeAudio, 10, "B"}}},
    {"OtherPlacesInTwoStreamsOfATestDevice", testDevices, 48000,
     {{kGuidA, kPlugTypeAudio, 2, "A"}, {kGuidA, kPlugTypeAudio, 11, "B"}}},
    {"TwoMIDIOutputsOfATestDevice", testDevices, 48000,
     {{kGuidA, kPlugTypeMIDI, 1, "A"}, {kGuidA, kPlugTypeMIDI, 2, "B"}}},
    {"MIDIThenAudioOfOneStreamOfATestDevice", testDevices, 44100,
     {{kGuidA, kPlugTypeMIDI, 1, "A"}, {kGuidA, kPlugTypeAudio, 1, "B"}}},
};

class StudioPatchToComputer : public ServiceNetworkFixture, public testing::WithParamInterface<Case> {
protected:
    void SetUp() override { start(GetParam().network()); }

    demo::PatchSection patch() const {
        demo::PatchSection section;
        section.given = true;
        section.source = "studio.json";
        section.rate = GetParam().rate;
        for (const ToComputer& c : GetParam().connections) {
            demo::PatchConnection connection;
            connection.plugType = c.type;
            connection.where = "studio.json: patch.connections[" + std::to_string(section.connections.size()) + "]";
            connection.from.guid = c.device;
            connection.from.plug = c.plug;
            connection.to.computer = true;
            connection.to.name = c.stream;
            section.connections.push_back(connection);
        }
        return section;
    }

    VelmorTarn::ITarnPlug* output(const ToComputer& c) { return plug(device(c.device), kOut, c.type, c.plug - 1); }

    // Each output lists one computer plug, and the computer listens on the output's channel at the place the
    // device reports for it: its sequence, or its MIDI port.
    void expectListened(const std::string& when) {
        SCOPED_TRACE(when);
        for (const ToComputer& c : GetParam().connections) {
            SCOPED_TRACE(std::string(c.stream));
            VelmorTarn::ITarnPlug* source = output(c);
            ASSERT_NE(source, nullptr);
            std::vector<VelmorTarn::ITarnPlug*> peers;
            source->getConnections(peers);
            ASSERT_EQ(peers.size(), 1u);
            ASSERT_EQ(peers.front()->getParentDevice(), computer());
            const std::vector<StreamPlace> listened =
                listenedFor(net().streamDevice(), peers.front()->getNickName(), c.type);
            ASSERT_EQ(listened.size(), 1u) << "input streams of the stream device named "
                                           << peers.front()->getNickName();
            EXPECT_EQ(listened.front(), sentFrom(source));
        }
    }
};

TEST_P(StudioPatchToComputer, BothOutputsReachTheComputerPatchedAndAppliedAgain) {
    ASSERT_NO_THROW(demo::patchStudio(busManager(), patch()));
    expectListened("patched");
    const std::set<Connection> patched = connections();

    service().saveLastConfiguration();
    service().disconnectAll();
    ASSERT_FALSE(anyConnection());
    service().loadLastConfiguration();
    EXPECT_EQ(connections(), patched);
    expectListened("applied again");
}

INSTANTIATE_TEST_SUITE_P(Studios, StudioPatchToComputer, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace tarn_test
