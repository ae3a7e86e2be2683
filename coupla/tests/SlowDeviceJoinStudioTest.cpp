// A studio of S400 devices, a ZK16 card in its ZK8 mode, a WV9 and a QD4, with a VTR08 that runs at S200 at the
// end of the chain, at 44.1 kHz. The VTR08 would have the whole bus run at S200, where the streams the three
// already send take about twice their bandwidth: they do not all fit. The VTR08 is refused for the bandwidth,
// named, and the three go on sending as they did, on the bandwidth and channels they held, with their links.
#include <map>
#include <ostream>
#include <set>
#include <vector>

#include "JoiningFixture.h"

namespace tarn_test {
namespace {

constexpr UInt64 kZK8 = 0x4C7E15000B120002ull;
constexpr UInt64 kWV9 = 0x4C7E1500000B0F91ull;
constexpr UInt64 kQD4 = 0x4C7E1500000A0D41ull;
constexpr UInt64 kVTR08 = 0x7A300800000B0001ull;
constexpr UInt32 kStudioRate = 44100;

constexpr char kStudio[] = R"({
  "name": "Three S400 devices and an S200 VTR08",
  "controllers": [ {
    "computer": { "guid": "0x000A27000051A001", "speed": 400 },
    "nodes": [
      { "model": "hb7", "guid": "0x4C7E15000B120002", "speed": 400,
        "params": { "profile": "zk16", "modeSwitch": "zk8" } },
      { "model": "hb7", "guid": "0x4C7E1500000B0F91", "speed": 400, "params": { "profile": "wv9" } },
      { "model": "hb7", "guid": "0x4C7E1500000A0D41", "speed": 400, "params": { "profile": "qd4" } },
      { "model": "vtr08", "guid": "0x7A300800000B0001", "speed": 200,
        "params": { "modelName": "VTR08", "model": 8, "version": "V1.0" } }
    ]
  } ]
})";

// What the bus's resource manager and the devices show of the streams on the bus.
struct BusStreams {
    UInt32 bandwidthAvailable;
    UInt32 channelsAvailableHi;
    UInt32 channelsAvailableLo;
    // Per device: the channels it sends on, with the units it holds for each.
    std::map<UInt64, std::vector<fwsim::Transmission>> sent;
    bool operator==(const BusStreams&) const = default;
};

void PrintTo(const BusStreams& streams, std::ostream* out) {
    *out << "bandwidth " << streams.bandwidthAvailable << std::hex << ", channels " << streams.channelsAvailableHi
         << ' ' << streams.channelsAvailableLo;
    for (const auto& [guid, sent] : streams.sent) {
        *out << "; " << guid << ':' << std::dec;
        for (const fwsim::Transmission& stream : sent)
            *out << " channel " << int{stream.channel} << " (" << stream.units << " units)";
        *out << std::hex;
    }
}

class SlowDeviceJoining : public JoiningFixture {
protected:
    SlowDeviceJoining() {
        startStudio(fwsim::SimNetwork::fromScenarioText(kStudio));
        attachDevicesMenu();
        m_container->setSampleRate(kStudioRate);
    }
    BusStreams busStreams() {
        BusStreams streams{net().irm().bandwidthAvailable(), net().irm().channelsAvailableHi(),
                           net().irm().channelsAvailableLo(), {}};
        for (UInt64 guid : {kZK8, kWV9, kQD4, kVTR08})
            streams.sent[guid] = net().bus().anyNodeByGuid(guid)->model()->transmitting();
        return streams;
    }
};

TEST_F(SlowDeviceJoining, TheVTR08IsRefusedAndTheOthersKeepTheirStreamsAndTheirBandwidth) {
    const std::set<UInt64> joined = {kZK8, kWV9, kQD4};
    for (UInt64 guid : {kZK8, kWV9, kQD4}) choose(guid, true);
    ASSERT_EQ(warnings(), std::vector<std::string>{});
    ASSERT_EQ(checked(), joined);
    LinkCounts links;
    for (UInt64 guid : joined) links[guid] = computerLinks(guid);
    const BusStreams before = busStreams();
    for (UInt64 guid : joined) ASSERT_FALSE(before.sent.at(guid).empty()) << std::hex << guid;

    choose(kVTR08, true);

    EXPECT_EQ(warnings(), std::vector<std::string>{"Errors connecting device VTR08: Device 'VTR08'\n Insufficient "
                                                   "isochronous channels or bus bandwidth."});
    EXPECT_EQ(checked(), joined);
    EXPECT_EQ(computerLinks(kVTR08), (std::map<UInt32, int>{}));
    for (UInt64 guid : joined) EXPECT_EQ(computerLinks(guid), links.at(guid)) << std::hex << guid;
    // Each of the three sends on its channels with the units it held, and the resource manager holds exactly
    // that taken again: nothing of the VTR08's attempt, nothing given back of the streams that still run.
    EXPECT_EQ(busStreams(), before);
    std::set<UInt32> sending;
    for (UInt64 guid : joined) sending.merge(sendingChannels(guid));
    EXPECT_EQ(computerInputChannels(), sending);
}

}  // namespace
}  // namespace tarn_test
