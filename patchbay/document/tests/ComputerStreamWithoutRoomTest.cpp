// The VTR08's studio: the KSV ("Booth") is the word-clock master of the RJ6 and sends; then another client leaves
// the bus less than any stream of the computer takes. The patchbay's own service joins a new output stream of the
// computer to the Booth's first MIDI input, as a patch does, and runs the computer: the start finds no room (1005),
// and the stream keeps its channel and its connection while it holds no bandwidth, as the resource manager's
// registers show. Apply of the network as the patchbay reads it back is refused before anything changes: the
// disconnection would give back that channel and the Booth's stream and none of the room the computer's stream
// needs, so the load after it could not make that stream again. The resource manager, the devices' outputs and the
// computer's streams stay as they were.
#include <bit>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "CouplaStudios.h"
#include "FailureOf.h"
#include "ITarnDevice.h"
#include "ITarnPlug.h"
#include "MainWindowStudio.h"
#include "NetworkOnTheBus.h"
#include "PatchbayMessageNumbers.h"
#include "TarnWrap.h"
#include "TarnSentinels.h"
#include "fwsim/bus/Irm.h"

namespace document_test {
namespace {

using tarn_test::failureOf;
using tarn_test::kNoRoomMessage;

constexpr bool kOut = false;
constexpr bool kIn = true;
constexpr std::uint64_t kStudioRJ6 = 0x4C7E1500000CC0E6ull;
// Less than any stream of the computer takes: 135 units of overhead alone.
constexpr UInt32 kLeftByTheOtherClient = 100;

// The channels the resource manager's CHANNELS_AVAILABLE registers say are taken.
int TakenChannels(fwsim::SimNetwork& net) {
    return 64 - std::popcount(net.irm().channelsAvailableHi()) - std::popcount(net.irm().channelsAvailableLo());
}

class AComputerStreamWithoutRoom : public MainWindowStudio {
protected:
    void StartStudio() override {
        start(fwsim::SimNetwork::fromScenarioText(kVTR08Studio));
        std::filesystem::create_directories(home() + "/Tarn");
    }
};

TEST_F(AComputerStreamWithoutRoom, IsCountedAsGivingBackNothingSoApplyIsRefusedBeforeAnythingChanges) {
    VelmorTarn::ITarnDevice* booth = device(kBooth);
    ASSERT_NE(booth, nullptr);
    ASSERT_NE(device(kStudioRJ6), nullptr);
    ASSERT_EQ(failureOf([&] { WrapConnectClockPlugs(booth, device(kStudioRJ6)); }), 0);
    ASSERT_LT(net().irm().bandwidthAvailable(), fwsim::IsochResourceManager::kInitialBandwidth) << "the Booth does not send";
    net().irm().takeBandwidth(net().irm().bandwidthAvailable() - kLeftByTheOtherClient);
    std::vector<unsigned int> inputs;
    booth->getPlugIds(kIn, VelmorTarn::kPlugTypeMIDI, inputs);
    ASSERT_FALSE(inputs.empty());
    VelmorTarn::ITarnPlug* input = booth->getPlug(kIn, VelmorTarn::kPlugTypeMIDI, inputs.front());
    const int channelsBefore = TakenChannels(net());
    const UInt32 id = computer()->addDynamicPlug(kOut, 0, VelmorTarn::kPlugTypeMIDI, VelmorTarn::kNoStreamNumber,
                                                 VelmorTarn::kNoStreamNumber, VelmorTarn::kDataTypeMIDI,
                                                 busManager()->getSampleRate(), 0, input->getUniqueStreamEndpointId(),
                                                 "To Booth");
    ASSERT_EQ(failureOf([&] { input->connect(computer()->getPlug(id), false); }), 0);
    ASSERT_EQ(failureOf([&] { computer()->start(kOut); }), 1005);
    ASSERT_EQ(TakenChannels(net()), channelsBefore + 1) << "the computer's stream holds no channel";
    ASSERT_EQ(net().irm().bandwidthAvailable(), kLeftByTheOtherClient) << "the computer's stream holds bandwidth";

    OpenInMainWindow();
    ASSERT_EQ(Alerts(), std::vector<std::string>{});
    const tarn_test::studios::NetworkOnTheBus before = tarn_test::studios::readNetworkOnTheBus(net());
    const std::set<tarn_test::Connection> live = connections();
    ASSERT_FALSE(live.empty());
    platform::answerer::reset();
    document->Apply(1000);
    ASSERT_EQ(Alerts().size(), 1u) << testing::PrintToString(Alerts());
    const std::string noRoom = Message(kNoRoomMessage);
    EXPECT_EQ(Alerts()[0].substr(0, noRoom.size()), noRoom);
    const tarn_test::studios::NetworkOnTheBus after = tarn_test::studios::readNetworkOnTheBus(net());
    EXPECT_TRUE(after == before) << tarn_test::studios::NetworkOnTheBus::difference(before, after);
    EXPECT_EQ(connections(), live);
}

}  // namespace
}  // namespace document_test
