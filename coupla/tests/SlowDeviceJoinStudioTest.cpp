// Studios of S400 devices with a VTR08 that runs at S200 at the end of the chain, at 44.1 kHz: the VTR08 would have
// the whole bus run at S200, where the streams the devices joined before already send take about twice their
// bandwidth, and they do not all fit. The VTR08 is refused for the bandwidth, and the others go on sending as they
// did, on the bandwidth and channels they held, with their links. The refusal names whose streams found no room: the
// VTR08 where a device already sending cannot restart at S200 (the join slowed it), the computer where the devices
// all run at S200 and the computer's streams, started last, find too few units there.
#include <fstream>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "JoiningFixture.h"
#include "PatchedStudio.h"

namespace tarn_test {
namespace {

constexpr UInt64 kVTR08 = 0x7A300800000B0001ull;

struct SlowStudio {
    const char* name;
    // The scenario's nodes, the VTR08 last; they join in this order.
    const char* nodes;
    std::vector<UInt64> joinFirst;
    // The word-clock master the studio was left with ("" for the computer).
    const char* clockMaster;
    // As the refusal names whose streams found no room.
    const char* named;
};

void PrintTo(const SlowStudio& studio, std::ostream* out) { *out << studio.name; }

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

class SlowDeviceJoining : public JoiningFixture, public ::testing::WithParamInterface<SlowStudio> {
protected:
    // The studio as another program left it (routed as its patch section says: 44.1 kHz, its word-clock
    // master), and the menu application started on it.
    SlowDeviceJoining() {
        const std::string master = GetParam().clockMaster;
        const std::string scenario = home() + "/slow-vtr08.json";
        std::ofstream(scenario) << R"({ "name": "A slow VTR08", "controllers": [ {
                 "computer": { "guid": "0x000A27000051A001", "speed": 400 }, "nodes": [ )"
                                << GetParam().nodes << R"(, { "model": "vtr08", "guid": "0x7A300800000B0001",
                 "speed": 200, "params": { "modelName": "VTR08", "model": 8, "version": "V1.0" } } ] } ],
               "patch": { "rate": 44100, )"
                                << (master.empty() ? "" : R"("clockMaster": ")" + master + R"(", )")
                                << R"("connections": [] } })";
        startNetwork(fwsim::SimNetwork::fromScenarioFile(scenario));
        patchAsTheScenarioSays(m_plugInManager, scenario);
        startApplication();
        attachDevicesMenu();
    }
    BusStreams busStreams() {
        BusStreams streams{net().irm().bandwidthAvailable(), net().irm().channelsAvailableHi(),
                           net().irm().channelsAvailableLo(), {}};
        for (UInt64 guid : GetParam().joinFirst)
            streams.sent[guid] = net().bus().anyNodeByGuid(guid)->model()->transmitting();
        streams.sent[kVTR08] = net().bus().anyNodeByGuid(kVTR08)->model()->transmitting();
        return streams;
    }
};

TEST_P(SlowDeviceJoining, TheVTR08IsRefusedAndTheOthersKeepTheirStreamsAndTheirBandwidth) {
    const std::set<UInt64> joined(GetParam().joinFirst.begin(), GetParam().joinFirst.end());
    for (UInt64 guid : GetParam().joinFirst) choose(guid, true);
    ASSERT_EQ(warnings(), std::vector<std::string>{});
    ASSERT_EQ(checked(), joined);
    LinkCounts links;
    for (UInt64 guid : joined) links[guid] = computerLinks(guid);
    const BusStreams before = busStreams();
    for (UInt64 guid : joined) ASSERT_FALSE(before.sent.at(guid).empty()) << std::hex << guid;

    choose(kVTR08, true);

    EXPECT_EQ(warnings(), std::vector<std::string>{"Errors connecting device VTR08: Device '" +
                                                   std::string(GetParam().named) +
                                                   "'\n Insufficient isochronous channels or bus bandwidth."});
    EXPECT_EQ(checked(), joined);
    EXPECT_EQ(computerLinks(kVTR08), (std::map<UInt32, int>{}));
    for (UInt64 guid : joined) EXPECT_EQ(computerLinks(guid), links.at(guid)) << std::hex << guid;
    // Each device sends on its channels with the units it held, and the resource manager holds exactly that taken
    // again: nothing of the VTR08's attempt, nothing given back of the streams that still run.
    EXPECT_EQ(busStreams(), before);
    std::set<UInt32> sending;
    for (UInt64 guid : joined) sending.merge(sendingChannels(guid));
    EXPECT_EQ(computerInputChannels(), sending);
}

INSTANTIATE_TEST_SUITE_P(
    Studios, SlowDeviceJoining,
    ::testing::Values(
        // A ZK16 card in its ZK8 mode, a WV9 and a QD4: the WV9 cannot restart at S200.
        SlowStudio{"HB7Family",
                   R"({ "model": "hb7", "guid": "0x4C7E15000B120002", "speed": 400,
                        "params": { "profile": "zk16", "modeSwitch": "zk8" } },
                      { "model": "hb7", "guid": "0x4C7E1500000B0F91", "speed": 400, "params": { "profile": "wv9" } },
                      { "model": "hb7", "guid": "0x4C7E1500000A0D41", "speed": 400, "params": { "profile": "qd4" } })",
                   {0x4C7E15000B120002ull, 0x4C7E1500000B0F91ull, 0x4C7E1500000A0D41ull},
                   "", "VTR08"},
        // KSVs, each shipped on channel 48, beside a ZK16, the VTR08 the word-clock master: the later KSVs send on
        // channels the enabler found for them; they all restart at S200, and the computer's streams find too few
        // units left.
        SlowStudio{"KsvsAndAZK16",
                   R"({ "model": "ksv", "guid": "0x4C7E15F000513E03", "speed": 400, "params": { "nickname": "Booth" } },
                      { "model": "hb7", "guid": "0x4C7E15120050B405", "speed": 400, "params": { "profile": "zk16" } },
                      { "model": "ksv", "guid": "0x4C7E15F000C9AD06", "speed": 400,
                        "params": { "nickname": "Alpha Desk" } },
                      { "model": "ksv", "guid": "0x4C7E15F000C37908", "speed": 400, "params": { "nickname": "" } },
                      { "model": "ksv", "guid": "0x4C7E15F00160980A", "speed": 400, "params": { "plugLayouts": 1 } })",
                   {0x4C7E15F000513E03ull, 0x4C7E15120050B405ull, 0x4C7E15F000C9AD06ull, 0x4C7E15F000C37908ull,
                    0x4C7E15F00160980Aull},
                   "0x7A300800000B0001", "Streaming Driver (Tarn Driver)"}),
    [](const ::testing::TestParamInfo<SlowStudio>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace tarn_test
