// A studio of a KSV at S400 and a VTR08 reached only at S200: while the VTR08 is joined the whole bus, the
// computer's streams included, runs at S200. Once it is disconnected through its Devices menu entry, what is left
// runs as a fresh join of the devices left would: the computer's streams at S400, holding the bandwidth they need
// there and no more. Whichever order the devices join in: the VTR08 first, so the computer's stream to the KSV is
// its second output stream and the only one left afterwards; the KSV first, so the stream left is the first; or
// the VTR08 between two KSVs, so a stream on either side of the one that goes is left.
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "JoiningFixture.h"
#include "PatchedStudio.h"

namespace tarn_test {
namespace {

constexpr UInt64 kVTR08 = 0x7A300800000B0001ull;
constexpr UInt64 kDesk = 0x4C7E15F0001D8301ull;
constexpr UInt64 kBooth = 0x4C7E15F0001D8302ull;
// The stream device's speed codes.
constexpr UInt32 kS200 = 1;
constexpr UInt32 kS400 = 2;

// What the bus's resource manager and the computer's output streams show.
struct BusCharge {
    UInt32 bandwidthAvailable;
    // The speed code of each output stream of the computer, by channel.
    std::map<UInt32, UInt32> computerSpeeds;
};

// The devices joined, in their order; the VTR08 among them leaves.
struct JoinOrder {
    const char* name;
    std::vector<UInt64> joined;
};

class SlowDeviceLeaving : public JoiningFixture, public testing::WithParamInterface<JoinOrder> {
protected:
    SlowDeviceLeaving() {
        const std::string scenario = home() + "/slow-vtr08-leaves.json";
        std::ofstream(scenario) << R"({ "name": "A VTR08 that leaves", "controllers": [ {
                 "computer": { "guid": "0x000A27000051A001", "speed": 400 }, "nodes": [
                 { "model": "ksv", "guid": "0x4C7E15F0001D8301", "speed": 400, "params": { "nickname": "" } },
                 { "model": "ksv", "guid": "0x4C7E15F0001D8302", "speed": 400, "params": { "nickname": "Booth" } },
                 { "model": "vtr08", "guid": "0x7A300800000B0001", "speed": 200,
                   "params": { "modelName": "VTR08", "model": 8, "version": "V1.0" } } ] } ],
               "patch": { "rate": 48000, "connections": [] } })";
        startNetwork(fwsim::SimNetwork::fromScenarioFile(scenario));
        patchAsTheScenarioSays(m_plugInManager, scenario);
        startApplication();
        attachDevicesMenu();
    }
    BusCharge charge() {
        BusCharge charge{net().irm().bandwidthAvailable(), {}};
        for (const auto& [handle, stream] : net().streamDevice().isochStreams())
            if (!stream.input) charge.computerSpeeds[stream.channel] = stream.speed;
        return charge;
    }
    void chooseAll(const std::vector<UInt64>& devices, bool join) {
        for (UInt64 guid : devices) choose(guid, join);
    }
    static std::set<UInt32> speedsOf(const BusCharge& charge) {
        std::set<UInt32> speeds;
        for (const auto& [channel, speed] : charge.computerSpeeds) speeds.insert(speed);
        return speeds;
    }
};

TEST_P(SlowDeviceLeaving, TheComputersStreamsRunAndAreChargedAtTheSpeedTheDevicesLeftAllow) {
    const std::vector<UInt64>& joined = GetParam().joined;
    std::vector<UInt64> left;
    for (UInt64 guid : joined)
        if (guid != kVTR08) left.push_back(guid);
    chooseAll(joined, true);
    ASSERT_EQ(warnings(), std::vector<std::string>{});
    ASSERT_EQ(checked(), std::set<UInt64>(joined.begin(), joined.end()));
    ASSERT_EQ(speedsOf(charge()), std::set<UInt32>{kS200});

    choose(kVTR08, false);
    ASSERT_EQ(warnings(), std::vector<std::string>{});
    ASSERT_EQ(checked(), std::set<UInt64>(left.begin(), left.end()));
    const BusCharge afterwards = charge();

    // The devices left joined afresh, alone.
    chooseAll(left, false);
    ASSERT_EQ(net().irm().bandwidthAvailable(), fwsim::IsochResourceManager::kInitialBandwidth);
    chooseAll(left, true);
    ASSERT_EQ(warnings(), std::vector<std::string>{});
    const BusCharge fresh = charge();

    EXPECT_EQ(speedsOf(afterwards), std::set<UInt32>{kS400});
    EXPECT_EQ(afterwards.bandwidthAvailable, fresh.bandwidthAvailable);
    EXPECT_EQ(speedsOf(afterwards), speedsOf(fresh));
}

const JoinOrder kJoinOrders[] = {
    {"TheVTR08First", {kVTR08, kDesk}},
    {"TheKSVFirst", {kDesk, kVTR08}},
    {"TheVTR08BetweenTwoKSVs", {kDesk, kVTR08, kBooth}},
};
INSTANTIATE_TEST_SUITE_P(Orders, SlowDeviceLeaving, testing::ValuesIn(kJoinOrders),
                         [](const testing::TestParamInfo<JoinOrder>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace tarn_test
