// A device of each family the simulator has, fresh from power-up, connected to the computer's streaming driver
// through the library: the computer hears each output the channel maps select, and each MIDI output, where the
// device sends it, and sends each selected input, and each MIDI input, at a place of its own in its streams, where
// the device's receive registers then listen, on a channel the resource manager holds.
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "ComputerListening.h"
#include "ComputerSending.h"
#include "DeviceReception.h"
#include "WrapNetworkFixture.h"
#include "fwsim/devices/hb7/HB7Device.h"

using namespace fwsim;
using VelmorTarn::ITarnDevice;
using VelmorTarn::ITarnPlug;

namespace tarn_test {
namespace {

// Every device is alone with the computer: the device is node 1.
constexpr UInt8 kDeviceNode = 1;

struct ConnectedDevice {
    const char* name;
    SimNetwork (*network)();
    Reception (*receivedAt)(SimNetwork& net, ITarnPlug* input);
    std::size_t outputs;  // audio outputs its output map selects, and its MIDI outputs
    std::size_t inputs;   // audio inputs its input map selects, and its MIDI inputs
};

void PrintTo(const ConnectedDevice& c, std::ostream* out) { *out << c.name; }

template <class Description>
SimNetwork alone(Description device) {
    device.guid = kGuidA;
    return SimNetwork::withComputerAnd(device);
}

// A test device receiving inputs 1-8 on one stream and 9-16 on another, each numbered from 0 again, and sending
// outputs likewise; both maps select channels 2 and 10. Each stream has its MIDI port.
SimNetwork testDeviceOnTwoStreamsEachWay() {
    TestTransporters::script(kGuidA, [](CTestTransporter& t) {
        for (const char* direction : {"Input", "Output"}) {
            const std::string side = direction;
            t.script().halProperties["audio" + side + "ChanMask"] = std::string(16, 'A');
            t.script().halProperties["sel" + side + "ChanMask"] = "-X-------X------";
        }
        t.script().halProperties["inputConnectionOrder"] = "A";
        t.script().halProperties["outputConnectionOrder"] = "A";
    });
    return SimNetwork::withComputerAnd(TestNode{.guid = kGuidA});
}

Reception hb7Reception(SimNetwork& net, ITarnPlug* input) { return hb7ReceptionOf(net, kDeviceNode, input); }
Reception ksvReception(SimNetwork& net, ITarnPlug* input) { return ksvReceptionOf(net, kDeviceNode, input); }
Reception vtr08Reception(SimNetwork& net, ITarnPlug* input) { return vtr08ReceptionOf(net, kDeviceNode, input); }
Reception testNodeReception(SimNetwork&, ITarnPlug* input) { return testNodeReceptionOf(kGuidA, input); }

const ConnectedDevice kDevices[] = {
    {"KsvStudioLayout", [] { return alone(KsvDevice{}); }, ksvReception, 5, 5},
    {"KsvMidiInterfaceLayout", [] { return alone(KsvDevice{.plugLayouts = 1}); }, ksvReception, 8, 2},
    {"QD4", [] { return alone(HB7Device::qd4()); }, hb7Reception, 29, 23},
    {"RJ6", [] { return alone(HB7Device::rj6()); }, hb7Reception, 9, 9},
    {"WV9", [] { return alone(HB7Device::wv9()); }, hb7Reception, 20, 12},
    {"ZK16", [] { return alone(HB7Device::zk16(true)); }, hb7Reception, 17, 9},
    {"ZK16InItsZK8Position", [] { return alone(HB7Device::zk16(false)); }, hb7Reception, 9, 9},
    {"VTR08", [] { return alone(VTR08Device{.speed = Speed::S200}); }, vtr08Reception, 9, 9},
    // A plain test node's maps are empty: only its MIDI, one port on each of its two streams each way.
    {"TestNode", [] { return alone(TestNode{}); }, testNodeReception, 2, 2},
    {"TestNodeOnTwoStreamsEachWay", testDeviceOnTwoStreamsEachWay, testNodeReception, 4, 4},
};

class WrapConnectingEachFamily : public WrapNetworkFixture, public testing::WithParamInterface<ConnectedDevice> {};

TEST_P(WrapConnectingEachFamily, TheComputerHearsAndFeedsEachPlugWhereTheDeviceSendsAndReceives) {
    start(GetParam().network());
    ITarnDevice* connected = device(kGuidA);
    ASSERT_NE(connected, nullptr);
    // The computer's streams the device set aside: the first for audio, the last for MIDI.
    UInt32 keys[4] = {};
    UInt32 count = 0;
    wrap_device_getStreamingDriverIsochIDs(connected, keys, 4, &count);
    ASSERT_GE(count, 1u);

    ASSERT_EQ(failureOf([&] {
                  WrapConnectDeviceToStreamingDriver(connected, computer(), false, keys[0], keys[count - 1]);
              }),
              0);

    const std::vector<Heard> heard = heardFrom(net().streamDevice(), connected);
    EXPECT_EQ(heard.size(), GetParam().outputs);
    for (const Heard& output : heard) {
        EXPECT_EQ(output.listeners, 1u) << output.output;
        EXPECT_EQ(output.listened, output.sent) << output.output;
    }
    const std::vector<Sent> sent = sentTo(net().streamDevice(), connected,
                                          [this](ITarnPlug* input) { return GetParam().receivedAt(net(), input); });
    EXPECT_EQ(sent.size(), GetParam().inputs);
    std::set<Reception> places;
    for (const Sent& input : sent) {
        EXPECT_EQ(input.senders, 1u) << input.input;
        EXPECT_EQ(input.received, input.sent) << input.input;
        EXPECT_FALSE(net().irm().channelFree(static_cast<UInt8>(input.sent.channel))) << input.input;
        places.insert(input.sent);
    }
    EXPECT_EQ(places.size(), sent.size()) << "each input has a place of its own";
}

INSTANTIATE_TEST_SUITE_P(Families, WrapConnectingEachFamily, testing::ValuesIn(kDevices),
                         [](const testing::TestParamInfo<ConnectedDevice>& param) {
                             return std::string(param.param.name);
                         });

}  // namespace
}  // namespace tarn_test
