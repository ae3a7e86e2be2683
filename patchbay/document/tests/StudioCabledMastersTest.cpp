// Word-clock masters made as the demo patches a studio: by clock cables alone, from the master's clock output to
// another device's clock input, the master never told its role (a VTR08 always says it is no master). The
// patchbay shows the master and its cable, Apply takes them as they are and the network read back shows them
// again, also where the master or its slave is a test device at the unit model 0x00F0FE, which the patchbay's
// device table does not list. A device the table does list that cannot run at its master's rate is named once; one
// the network runs as master at a rate its table lacks keeps that rate.
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "MainWindowStudio.h"

namespace document_test {
namespace {

constexpr std::uint64_t kTestDevice = 0x4C7E1500003A6604;
constexpr std::uint64_t kVTR08 = 0x7A30080000848206;
constexpr std::uint64_t kRJ6 = 0x4C7E150E60E20A01;
constexpr std::uint64_t kKSV = 0x4C7E15F000913401;

// The studio's devices after the computer, as a scenario's "nodes" gives them.
constexpr const char* kUnlistedTestDevice =
    R"({"model": "testnode", "guid": "0x4C7E1500003A6604", "params": {"modelName": "Drum Brain", "tarnModel": "0x00F0FE"}})";
constexpr const char* kTestDeviceNode =
    R"({"model": "testnode", "guid": "0x4C7E1500003A6604", "params": {"modelName": "Drum Brain"}})";
constexpr const char* kVTR08AtTheEnd =
    R"({"model": "vtr08", "guid": "0x7A30080000848206", "speed": 200, "params": {"model": 11, "version": "V1.0"}})";
constexpr const char* kRJ6Node = R"({"model": "hb7", "guid": "0x4C7E150E60E20A01", "params": {"profile": "rj6"}})";
constexpr const char* kKSVNode = R"({"model": "ksv", "guid": "0x4C7E15F000913401"})";

struct Studio {
    const char* name;
    std::vector<const char*> nodes;
    UInt32 rate;
    std::uint64_t master;
    std::uint64_t slave;
};

void PrintTo(const Studio& studio, std::ostream* out) { *out << studio.name; }

std::string ScenarioOf(const Studio& studio) {
    std::string nodes;
    for (const char* node : studio.nodes) nodes += (nodes.empty() ? "" : ", ") + std::string(node);
    return R"({"controllers": [{"computer": {"guid": "0x000A27005E0000A1"}, "nodes": [)" + nodes + "]}]}";
}

// The studio at its rate, the master's clock output feeding the slave's clock input.
class ClockCabledStudio : public MainWindowStudio, public testing::WithParamInterface<Studio> {
protected:
    void StartStudio() override {
        start(fwsim::SimNetwork::fromScenarioText(ScenarioOf(GetParam())));
        busManager()->setSampleRate(GetParam().rate);
        plug(device(GetParam().master), tarn_test::kOut, VelmorTarn::kPlugTypeWordClock)
            ->connect(plug(device(GetParam().slave), tarn_test::kIn, VelmorTarn::kPlugTypeWordClock), false);
    }
    // The device whose clock input the network feeds from the slave's, if any.
    std::uint64_t NetworkClockOfSlave() {
        std::vector<VelmorTarn::ITarnPlug*> peers;
        plug(device(GetParam().slave), tarn_test::kIn, VelmorTarn::kPlugTypeWordClock)->getConnections(peers);
        return peers.size() == 1 ? peers.front()->getParentDevice()->getGUID() : 0;
    }
    // The master in the model and on the word-clock panel, one cable drawn from it into the slave's box.
    void ExpectOnlyMasterFeedingTheSlave() const {
        EXPECT_EQ(ModelMasters(), std::vector<std::uint64_t>{GetParam().master});
        EXPECT_EQ(MasterBoxes(), std::vector<std::uint64_t>{GetParam().master});
        EXPECT_EQ(ClockCables(),
                  (std::set<std::pair<std::uint64_t, std::uint64_t>>{{GetParam().master, GetParam().slave}}));
    }
};

using CabledMaster = ClockCabledStudio;

TEST_P(CabledMaster, IsShownAppliedAndReadBackAsTheStudiosOneMaster) {
    OpenInMainWindow();
    {
        SCOPED_TRACE("opened on the network");
        EXPECT_EQ(Alerts(), std::vector<std::string>{});
        ExpectOnlyMasterFeedingTheSlave();
    }
    platform::answerer::reset();
    document->Apply(1000);
    SCOPED_TRACE("applied and read back");
    EXPECT_EQ(Alerts(), std::vector<std::string>{});
    EXPECT_EQ(NetworkClockOfSlave(), GetParam().master);
    ExpectOnlyMasterFeedingTheSlave();
}

const Studio kCabledMasters[] = {
    {"VTR08FollowedByATestDevice", {kTestDeviceNode, kVTR08AtTheEnd}, 48000, kVTR08, kTestDevice},
    {"VTR08FollowedByAnUnlistedTestDevice", {kUnlistedTestDevice, kVTR08AtTheEnd}, 48000, kVTR08, kTestDevice},
    {"UnlistedTestDeviceFollowedByAVTR08", {kUnlistedTestDevice, kVTR08AtTheEnd}, 44100, kTestDevice, kVTR08},
    {"UnlistedTestDeviceFollowedByAnRJ6", {kRJ6Node, kUnlistedTestDevice}, 96000, kTestDevice, kRJ6},
};
INSTANTIATE_TEST_SUITE_P(Studios, CabledMaster, testing::ValuesIn(kCabledMasters),
                         [](const testing::TestParamInfo<Studio>& param) { return std::string(param.param.name); });

// The table gives the test device no 88.2 kHz, yet the network runs it there as the master of an RJ6: the patchbay
// shows it at the network's rate, so that Apply loads the studio at that rate and the read-back shows it again.
using MasterAtARateItsTableLacks = ClockCabledStudio;

TEST_P(MasterAtARateItsTableLacks, IsShownAppliedAndReadBackAtTheNetworksRate) {
    OpenInMainWindow();
    const auto rateShown = [this](std::uint64_t guid) {
        const CTarnAudioNode* node = document->GetManager().SearchAudioNode(guid);
        return node != nullptr ? node->GetCurrentFs() : 0u;
    };
    {
        SCOPED_TRACE("opened on the network");
        ExpectOnlyMasterFeedingTheSlave();
        EXPECT_EQ(rateShown(GetParam().master), GetParam().rate);
        EXPECT_EQ(rateShown(GetParam().slave), GetParam().rate);
    }
    platform::answerer::reset();
    document->Apply(1000);
    SCOPED_TRACE("applied and read back");
    EXPECT_EQ(Alerts(), std::vector<std::string>{});
    EXPECT_EQ(NetworkClockOfSlave(), GetParam().master);
    EXPECT_EQ(device(GetParam().master)->getSampleRate(), GetParam().rate);
    ExpectOnlyMasterFeedingTheSlave();
    EXPECT_EQ(rateShown(GetParam().master), GetParam().rate);
}

const Studio kMasterAt88200[] = {{"TestDeviceFeedingAnRJ6", {kRJ6Node, kTestDeviceNode}, 88200, kTestDevice, kRJ6}};
INSTANTIATE_TEST_SUITE_P(Studios, MasterAtARateItsTableLacks, testing::ValuesIn(kMasterAt88200),
                         [](const testing::TestParamInfo<Studio>& param) { return std::string(param.param.name); });

// The table gives the test device no 88.2 kHz, yet the network runs it there following a KSV: a device runs at the
// rate it runs at, listed or not, so its clock cable from the KSV is kept and nothing is told.
using SlaveAtARateItsTableLacks = ClockCabledStudio;

TEST_P(SlaveAtARateItsTableLacks, IsShownFollowingItsMasterAtTheRateItRunsAt) {
    OpenInMainWindow();
    EXPECT_EQ(Alerts(), std::vector<std::string>{});
    ExpectOnlyMasterFeedingTheSlave();
}

const Studio kSlaveAt88200[] = {{"TestDeviceFollowingAKSV", {kKSVNode, kTestDeviceNode}, 88200, kKSV, kTestDevice}};
INSTANTIATE_TEST_SUITE_P(Studios, SlaveAtARateItsTableLacks, testing::ValuesIn(kSlaveAt88200),
                         [](const testing::TestParamInfo<Studio>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace document_test
