// The network kept before a load disconnected it, put back after the load failed: every device still on the bus
// takes its connections and streams again, placeholders standing in for a device that left in between (the
// commonest reason a load fails), which is named; a kept network without connections loads nothing. What the
// devices receive and send, what the computer listens to and sends and what the resource manager holds are read
// off the simulated bus.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "DeviceReception.h"
#include "PutBack.h"
#include "PutBackStudio.h"
#include "fwsim/bus/Faults.h"

using namespace fwsim;

namespace tarn_test {
namespace {

// The VTR08, C, of the put-back's studio (PutBackStudio.h): the one that leaves.
constexpr UInt64 kVtr08 = kPutBackVtr08;

// The channels the computer's streams of one direction are on.
std::set<UInt32> computerChannels(const StreamDevice& streams, bool input) {
    std::set<UInt32> channels;
    for (const auto& [handle, stream] : streams.isochStreams())
        if (stream.input == input) channels.insert(stream.channel);
    return channels;
}

class PutBackTest : public PutBackStudio {
protected:
    void SetUp() override { startStudio(); }

    // The physical id of the node of that GUID now.
    UInt8 idOf(UInt64 guid) {
        for (Node* node : net().bus().nodes())
            if (node->guid() == guid) return node->physicalId();
        ADD_FAILURE() << "no node " << std::hex << guid;
        return 0;
    }
    // The channels a device sends on, from its registers.
    std::set<UInt32> sentBy(UInt64 guid) {
        std::set<UInt32> channels;
        for (const Transmission& t : net().node(idOf(guid)).model()->transmitting()) channels.insert(t.channel);
        return channels;
    }
    // The channels the resource manager has given out.
    std::set<UInt32> channelsTaken() {
        std::set<UInt32> taken;
        for (UInt8 channel = 0; channel < IsochResourceManager::kChannelCount; ++channel)
            if (!net().irm().channelFree(channel)) taken.insert(channel);
        return taken;
    }

    // The studio's network, and the computer to C.
    void connectStudioAndC() {
        connectStudio();
        connectFromComputer(plug(device(kVtr08), kIn, kPlugTypeAudio), "To C");
        startComputersStreams();
    }
    // As the menu application joins devices with the computer as the word-clock master: a clock output of the
    // computer's own for each device it clocks, A first, then C; A's second output to the computer, the computer to
    // C, and A's first output to B.
    void connectStudioClockedByTheComputer() {
        VelmorTarn::ITarnDevice* a = device(kGuidA);
        VelmorTarn::ITarnDevice* c = device(kVtr08);
        plug(a, kOut, kPlugTypeAudio)->connect(plug(device(kGuidB), kIn, kPlugTypeAudio), false);
        for (VelmorTarn::ITarnDevice* clocked : {a, c}) {
            const std::string id = "{clock " + std::to_string(clocked->getGUID()) + "}";
            const UInt32 clock = computer()->addDynamicPlug(kOut, 0, kPlugTypeWordClock, 0, 0,
                                                            VelmorTarn::kDataTypeSYTClock,
                                                            busManager().getSampleRate(), 0, id, "Clock");
            plug(clocked, kIn, kPlugTypeWordClock)->connect(computer()->getPlug(clock), false);
        }
        connectToComputer(plug(a, kOut, kPlugTypeAudio, 1), "From A");
        connectFromComputer(plug(c, kIn, kPlugTypeAudio), "To C");
        startComputersStreams();
    }
};

TEST_F(PutBackTest, AKeptNetworkOfWhichOneDeviceLeftIsPutBackWithTheOthersConnectionsAndStreams) {
    connectStudioAndC();
    const std::string kept = configuration();
    const std::string nicknameOfC = device(kVtr08)->getNameString(VelmorTarn::kNameStringNickName);
    ASSERT_EQ(computerChannels(net().streamDevice(), true).size(), 2u);
    // As a failed load leaves the network; then C goes.
    service().disconnectAll();
    ASSERT_TRUE(sentBy(kGuidA).empty());
    ASSERT_NO_FATAL_FAILURE(leaves(kVtr08));

    const VelmorTarn::PutBack back = VelmorTarn::putNetworkBack(service(), kept);

    EXPECT_EQ(back.outcome, VelmorTarn::PutBack::Outcome::WithoutSome);
    EXPECT_EQ(back.notPutBack, (std::vector<VelmorTarn::DeviceNotPutBack>{
                                   {{kVtr08, "VTR08", nicknameOfC}, "it is no longer on the bus"}}));
    // A sends again, on one channel for B and the computer; B hears its first input there and its second from the
    // computer's one output; the computer listens to A alone.
    const std::set<UInt32> fromA = sentBy(kGuidA);
    ASSERT_EQ(fromA.size(), 1u);
    const UInt32 channelOfA = *fromA.begin();
    const Reception bFromA = ksvReceptionOf(net(), idOf(kGuidB), plug(device(kGuidB), kIn, kPlugTypeAudio));
    const Reception bFromComputer = ksvReceptionOf(net(), idOf(kGuidB), plug(device(kGuidB), kIn, kPlugTypeAudio, 1));
    EXPECT_EQ(bFromA.channel, channelOfA);
    EXPECT_EQ(computerChannels(net().streamDevice(), true), std::set<UInt32>{channelOfA});
    const std::set<UInt32> computerSends = computerChannels(net().streamDevice(), false);
    ASSERT_EQ(computerSends.size(), 1u);
    EXPECT_EQ(bFromComputer.channel, *computerSends.begin());
    // The bus holds those two channels and nothing for C.
    EXPECT_EQ(channelsTaken(), (std::set<UInt32>{channelOfA, *computerSends.begin()}));
    EXPECT_TRUE(sentBy(kGuidB).empty());
}

// The computer clocked A and C, each from a clock output of its own, C's after A's: without C, A still follows the
// computer's clock, and the computer is the network's word-clock master.
TEST_F(PutBackTest, AKeptNetworkTheComputerClockedIsPutBackWithoutTheDeviceThatLeft) {
    connectStudioClockedByTheComputer();
    const std::string kept = configuration();
    service().disconnectAll();
    ASSERT_NO_FATAL_FAILURE(leaves(kVtr08));

    const VelmorTarn::PutBack back = VelmorTarn::putNetworkBack(service(), kept);

    EXPECT_EQ(back.outcome, VelmorTarn::PutBack::Outcome::WithoutSome) << back.failure;
    const std::set<UInt32> fromA = sentBy(kGuidA);
    ASSERT_EQ(fromA.size(), 1u);
    EXPECT_EQ(ksvReceptionOf(net(), idOf(kGuidB), plug(device(kGuidB), kIn, kPlugTypeAudio)).channel, *fromA.begin());
    EXPECT_EQ(computerChannels(net().streamDevice(), true), fromA);
}

// The same where C leaves while a load runs, once it has disconnected the network: the load fails, and the put-back
// that follows at once, with no pause to hear of the bus change, still puts A and B back.
TEST_F(PutBackTest, ADeviceThatLeavesWhileTheLoadRunsIsLeftOutOfThePutBack) {
    connectStudioClockedByTheComputer();
    const std::string kept = configuration();
    net().faults().add(FaultRule::leave().onNode(kVtr08).onlyWhile([this] { return sentBy(kGuidA).empty(); }));
    EXPECT_NE(failureOf([&] { service().setConfiguration(kept, false, false, true); }), 0);

    const VelmorTarn::PutBack back = VelmorTarn::putNetworkBack(service(), kept);

    EXPECT_EQ(back.outcome, VelmorTarn::PutBack::Outcome::WithoutSome) << back.failure;
    EXPECT_EQ(device(kVtr08), nullptr);
    const std::set<UInt32> fromA = sentBy(kGuidA);
    ASSERT_EQ(fromA.size(), 1u);
    EXPECT_EQ(ksvReceptionOf(net(), idOf(kGuidB), plug(device(kGuidB), kIn, kPlugTypeAudio)).channel, *fromA.begin());
    EXPECT_EQ(computerChannels(net().streamDevice(), true), fromA);
}

// C leaves while the load disconnects the network, once A has stopped: the disconnection fails half done, and the
// bus change is still to be heard when the put-back follows. It puts A back all the same: A follows the computer's
// clock again, and the bus holds A's channel and the computer's clock stream to A, nothing for C.
TEST_F(PutBackTest, ADeviceThatLeavesWhileTheLoadDisconnectsIsLeftOutOfThePutBack) {
    connectStudioClockedByTheComputer();
    const std::string kept = configuration();
    net().faults().add(FaultRule::leave().onNode(kVtr08).onlyWhile([this] { return sentBy(kGuidA).empty(); }));
    EXPECT_NE(failureOf([&] { service().disconnectAll(); }), 0);

    const VelmorTarn::PutBack back = VelmorTarn::putNetworkBack(service(), kept);

    EXPECT_EQ(back.outcome, VelmorTarn::PutBack::Outcome::WithoutSome) << back.failure;
    EXPECT_EQ(device(kVtr08), nullptr);
    const std::set<UInt32> fromA = sentBy(kGuidA);
    ASSERT_EQ(fromA.size(), 1u);
    EXPECT_EQ(computerChannels(net().streamDevice(), true), fromA);
    const std::set<UInt32> computerSends = computerChannels(net().streamDevice(), false);
    ASSERT_EQ(computerSends.size(), 1u);
    EXPECT_EQ(channelsTaken(), (std::set<UInt32>{*fromA.begin(), *computerSends.begin()}));
}

TEST_F(PutBackTest, AKeptNetworkWithoutConnectionsLoadsNothing) {
    const std::string kept = configuration();
    const UInt32 bandwidth = net().irm().bandwidthAvailable();
    const std::set<UInt32> taken = channelsTaken();
    net().ksv(idOf(kGuidA)).clearLog();
    net().ksv(idOf(kGuidB)).clearLog();

    const VelmorTarn::PutBack back = VelmorTarn::putNetworkBack(service(), kept);

    EXPECT_EQ(back.outcome, VelmorTarn::PutBack::Outcome::NothingHeld);
    EXPECT_TRUE(back.notPutBack.empty());
    // No device was told anything (each was only asked what it sends); no device sends; the bus holds what it held.
    for (const UInt64 guid : {kGuidA, kGuidB}) {
        for (const LoggedTransaction& told : net().ksv(idOf(guid)).log())
            EXPECT_TRUE(told.kind == TxKind::ReadQuadlet || told.kind == TxKind::ReadBlock) << told;
    }
    EXPECT_TRUE(sentBy(kGuidA).empty());
    EXPECT_EQ(net().irm().bandwidthAvailable(), bandwidth);
    EXPECT_EQ(channelsTaken(), taken);
}

}  // namespace
}  // namespace tarn_test
