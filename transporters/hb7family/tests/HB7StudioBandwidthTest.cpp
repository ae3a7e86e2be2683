// What a device of the family takes from the bus's isochronous resource manager once it transmits, end to end
// through its bundle: each transmit stream the bandwidth its packets need at the bus's 400 Mbit/s, and the
// resource manager's BANDWIDTH_AVAILABLE down by their sum, at no moment by more.
#include <algorithm>
#include <string>
#include <vector>

#include "ServiceNetworkFixture.h"

using namespace fwsim;

namespace tarn_test {
namespace {

constexpr UInt32 kBoardNode = 1;
constexpr UInt8 kNodes = 3;  // the computer, the board and the test device

// The transmitters' registers the packets follow: data block size (quadlets per data block) and FDF.
constexpr UInt32 kHB7TxDataBlockSize = 24, kHB7TxFDF = 25;
constexpr UInt32 kLQ6TxDataBlockSize = 52, kLQ6TxFDF = 53;
// The packet overhead every transmit stream asks for by default, in bandwidth units.
constexpr UInt32 kDefaultOverhead = 135;

// The bandwidth an IEC 61883-6 stream of this data block size needs at 400 Mbit/s, in units of the time one
// quadlet takes at 1600 Mbit/s: the overhead, then per packet the header, its CRC, two CIP quadlets and the data
// CRC besides the data blocks, which a blocking transmitter sends a SYT interval of at once (8 up to 48 kHz, 16
// at 88.2 and 96 kHz: IEC 61883-6 frequency codes 3 and 4).
UInt32 unitsAt400(UInt8 dataBlockSize, UInt8 fdf) {
    constexpr UInt32 kPacketQuadlets = 5, kUnitsPerQuadletAt400 = 4;
    const UInt32 blocks = (fdf & 0x07) >= 3 ? 16 : 8;
    return kDefaultOverhead + (kPacketQuadlets + dataBlockSize * blocks) * kUnitsPerQuadletAt400;
}

// The least BANDWIDTH_AVAILABLE held since the nodes' logs were cleared: the lowest value a lock wrote there, on
// whichever node is the resource manager.
UInt32 leastBandwidthAvailable(SimNetwork& net, UInt32 least) {
    for (UInt8 id = 0; id < kNodes; ++id) {
        for (const LoggedTransaction& t : net.node(id).log()) {
            if (t.kind == TxKind::Lock32 && t.offset == kBandwidthAvailableOffset && t.status == kIOReturnSuccess)
                least = std::min(least, static_cast<UInt32>(t.replacement));
        }
    }
    return least;
}

struct Case {
    const char* name;
    const char* params;  // the simulated board's, as a scenario gives them
    UInt32 rate;
};

// The boards' scenario parameters; the WV9's host instrument keeps its serial link off.
constexpr const char* kWV9 = R"("profile": "wv9", "hostSerial": false)";
constexpr const char* kQD4 = R"("profile": "qd4")";
constexpr const char* kZK16 = R"("profile": "zk16")";
constexpr const char* kRJ6 = R"("profile": "rj6")";

class StudioBandwidth : public ServiceNetworkFixture, public testing::WithParamInterface<Case> {};

TEST_P(StudioBandwidth, IsWhatTheTransmittedPacketsNeedAt400) {
    // Another bus client holds channels 0-2 and 300 units, as in a studio with a second program on the bus.
    start(SimNetwork::fromScenarioText(std::string(R"({"controllers": [{"computer": {"guid": "0x1"},
        "irm": {"channels": [0, 1, 2], "bandwidth": 300},
        "nodes": [{"model": "hb7", "guid": "0x4C7E150000000002", "params": {)") +
                                       GetParam().params + R"(}},
                  {"model": "testnode", "guid": "0x4C7E150000000001"}]}]})"));
    VelmorTarn::ITarnDevice* board = device(kGuidB);
    VelmorTarn::ITarnDevice* node = device(kGuidA);
    ASSERT_NE(board, nullptr);
    ASSERT_NE(node, nullptr);
    busManager().setSampleRate(GetParam().rate);
    const UInt32 free = net().irm().bandwidthAvailable();
    for (UInt8 id = 0; id < kNodes; ++id) net().node(id).clearLog();

    // The board clocks the test device and sends it its first audio channel.
    plug(board, kOut, kPlugTypeWordClock)->connect(plug(node, kIn, kPlugTypeWordClock), false);
    plug(board, kOut, kPlugTypeAudio)->connect(plug(node, kIn, kPlugTypeAudio), false);
    ASSERT_EQ(board->getSampleRate(), GetParam().rate);

    const HB7DeviceModel& dev = net().hb7(kBoardNode);
    const std::vector<Transmission> sent = dev.transmitting();
    ASSERT_EQ(sent.size(), 2u) << "the MIDI stream of the HB7 and the audio stream of the LQ6";
    EXPECT_EQ(sent[0].units, unitsAt400(dev.hb7Register(kHB7TxDataBlockSize), dev.hb7Register(kHB7TxFDF)));
    EXPECT_EQ(sent[1].units,
              unitsAt400(dev.lq6Register(0, kLQ6TxDataBlockSize), dev.lq6Register(0, kLQ6TxFDF)));
    EXPECT_EQ(free - net().irm().bandwidthAvailable(), sent[0].units + sent[1].units);
    // Not more on the way there either, as streams started at another speed first would have taken.
    EXPECT_EQ(leastBandwidthAvailable(net(), free), net().irm().bandwidthAvailable());
}

INSTANTIATE_TEST_SUITE_P(Boards, StudioBandwidth,
                         testing::Values(Case{"WV9At48000", kWV9, 48000}, Case{"WV9At96000", kWV9, 96000},
                                         Case{"QD4At48000", kQD4, 48000}, Case{"QD4At96000", kQD4, 96000},
                                         Case{"ZK16At48000", kZK16, 48000}, Case{"ZK16At96000", kZK16, 96000},
                                         Case{"RJ6At48000", kRJ6, 48000}),
                         [](const testing::TestParamInfo<Case>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace tarn_test
