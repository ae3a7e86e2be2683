// What enumerating and applying cost on the bus, transaction by transaction: each node sees the reads and swaps
// the work needs and nothing more, so a change that adds a transaction fails here.
#include <string>
#include <vector>

#include "ServiceNetworkFixture.h"
#include "fwsim/devices/testnode/TestNodeRegisterMap.h"

using namespace fwsim;

namespace tarn_test {
namespace {

constexpr UInt64 kROMBase = 0xFFFFF0000400ull;
constexpr UInt64 kFree = 0xFFFF000000000000ull;
constexpr UInt64 kEnablerRegister =
    fwsim::kAddressMapBase + testnode::kSpaces[fwsim::kTarnSpace].offset + testnode::kEnablerAddress;
// The rate the test node keeps for whichever program set it last, which its transporter reads and sets.
constexpr UInt64 kRateRegister = testnode::tarnRegister(testnode::kSampleRate);
constexpr UInt64 kBandwidth = kBandwidthAvailableOffset;
constexpr UInt64 kChannelsHi = kChannelsAvailableHiOffset;

// What a node received from the computer.
TransactionLog fromComputer(Node& node) {
    TransactionLog log;
    for (const LoggedTransaction& t : node.log()) {
        if (t.source == 0xFFC0) log.push_back(t);
    }
    return log;
}

class BusTraffic : public ServiceNetworkFixture {
protected:
    void startStudio() { start(SimNetwork::withComputerAnd(TestNode{.guid = kGuidA}, TestNode{.guid = kGuidB})); }
    Node& nodeOf(UInt64 guid) {
        for (Node* node : net().bus().nodes()) {
            if (node->guid() == guid) return *node;
        }
        throw std::out_of_range("no node with that GUID");
    }
    void clearLogs() {
        for (Node* node : net().bus().nodes()) node->clearLog();
    }
    // What an enumeration asks of a test node: its ROM whole (the head, then the rest in one max_rec block),
    // its register address map in one block, the rate it runs at (its transporter's one read of its own), and one
    // swap that claims it.
    TransactionLog enumerationOf(Node& node, UInt64 claimed) {
        const auto romBytes = static_cast<UInt32>(node.configRom().size() * 4);
        return TransactionLog{traffic::readBlock(kROMBase, 20), traffic::readBlock(kROMBase + 20, romBytes - 20),
                              traffic::readBlock(fwsim::kAddressMapBase, fwsim::kAddressMapBytes),
                              traffic::readQuadlet(kRateRegister), traffic::lock64(kEnablerRegister, kFree, claimed)};
    }
    // What the computer sent the node, without the topology snapshot's BUS_MANAGER_ID read that the resource
    // manager (the last node) also answers.
    TransactionLog deviceTraffic(Node& node) {
        TransactionLog device = fromComputer(node);
        std::erase(device, traffic::readQuadlet(kBusManagerIdOffset));
        return device;
    }
};

TEST_F(BusTraffic, EnumerationReadsEachROMWholeOnceItsAddressMapOnceAndClaimsItWithOneSwap) {
    startStudio();
    // The computer's own node is never read for a transporter.
    EXPECT_TRUE(fromComputer(*net().bus().nodes().front()).empty());
    for (UInt64 guid : {kGuidA, kGuidB}) {
        Node& node = nodeOf(guid);
        const TransactionLog device = deviceTraffic(node);
        ASSERT_EQ(device.size(), 5u) << std::hex << guid;
        const UInt64 claimed = device.back().replacement;
        EXPECT_EQ(device, enumerationOf(node, claimed)) << std::hex << guid;
        EXPECT_EQ(claimed >> 48, 0xFFC0u);
    }
    EXPECT_EQ(fromComputer(nodeOf(kGuidB)).size(), 6u);
}

TEST_F(BusTraffic, AROMReadAnsweredBusyOnceIsAskedAgainAndTheDeviceIsModelled) {
    startWithoutBusManager(SimNetwork::withComputerAnd(TestNode{.guid = kGuidA}, TestNode{.guid = kGuidB}));
    Node& node = nodeOf(kGuidA);
    net().faults().add(FaultRule::busy().onNode(kGuidA).onKind(TxKind::ReadBlock).at(kROMBase).repeat(1));
    enumerate();

    // The busy answer costs one transaction and nothing else.
    const TransactionLog seen = deviceTraffic(node);
    ASSERT_EQ(seen.size(), 6u) << ::testing::PrintToString(seen);
    TransactionLog expected = enumerationOf(node, seen.back().replacement);
    expected.insert(expected.begin(), traffic::readBlock(kROMBase, 20));
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(seen.front().status, kFWBusyErr);
    EXPECT_NE(device(kGuidA), nullptr);
    EXPECT_NE(device(kGuidB), nullptr);
}

TEST_F(BusTraffic, AnApplySwapsEachResourceOnceAndReadsOnlyWhatTheComputerDoesNotHold) {
    startStudio();
    connectStudio();
    const std::string text = configuration();
    service().disconnectAll();
    clearLogs();

    ASSERT_EQ(failureOf([&] { service().setConfiguration(text, false, false, true); }), 0);

    // The rate the configuration names is the rate the nodes keep, so a test node hears nothing, the resource
    // manager only the resource swaps. The disconnection's releases left the computer holding
    // CHANNELS_AVAILABLE_HI, so the channels are swapped without a read; BANDWIDTH_AVAILABLE it never swapped in
    // this generation, so that is read once.
    EXPECT_EQ(fromComputer(nodeOf(kGuidA)), TransactionLog{});
    EXPECT_TRUE(fromComputer(*net().bus().nodes().front()).empty());
    const UInt32 a = channelOf(kGuidA);
    const UInt32 hiAfterA = 0xFFFFFFFFu & ~(3u << (30 - a));
    const TransactionLog resourceManager = fromComputer(nodeOf(kGuidB));
    ASSERT_EQ(resourceManager.size(), 5u) << ::testing::PrintToString(resourceManager);
    EXPECT_EQ(resourceManager[0], traffic::lock(kChannelsHi, 0xFFFFFFFF, 0xFFFFFFFFu & ~(1u << (31 - a))));
    EXPECT_EQ(resourceManager[1], traffic::lock(kChannelsHi, 0xFFFFFFFFu & ~(1u << (31 - a)), hiAfterA));
    EXPECT_EQ(resourceManager[2].kind, TxKind::Lock32);  // the computer's own stream's channel
    EXPECT_EQ(resourceManager[2].value, hiAfterA);
    EXPECT_EQ(resourceManager[3], traffic::readQuadlet(kBandwidth));
    EXPECT_EQ(resourceManager[4].kind, TxKind::Lock32);
    EXPECT_EQ(resourceManager[4].offset, kBandwidth);
    EXPECT_EQ(resourceManager[4].value, 4915u);
}

// A test node keeps its rate on the node: an apply writes its rate register once where the configuration's rate
// differs from the one it runs at, and not at all where it is the same.
TEST_F(BusTraffic, AnApplyWritesEachNodesRateRegisterOnlyWhereTheRateChanges) {
    struct Case {
        const char* name;
        UInt32 saved;    // the rate the configuration was saved at
        UInt32 running;  // the rate the network runs at when it is applied
    };
    const Case cases[] = {{"the same rate", 48000, 48000}, {"another rate", 44100, 48000}, {"back", 48000, 96000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startStudio();
        busManager().setSampleRate(c.saved);
        connectStudio();
        const std::string text = configuration();
        busManager().setSampleRate(c.running);
        service().disconnectAll();
        clearLogs();

        ASSERT_EQ(failureOf([&] { service().setConfiguration(text, false, false, true); }), 0);

        const TransactionLog once{traffic::writeQuadlet(kRateRegister, c.saved)};
        for (UInt64 guid : {kGuidA, kGuidB}) {
            TransactionLog rateWrites = fromComputer(nodeOf(guid));
            std::erase_if(rateWrites, [](const LoggedTransaction& t) { return t.offset != kRateRegister; });
            EXPECT_EQ(rateWrites, c.saved == c.running ? TransactionLog{} : once) << std::hex << guid;
            EXPECT_EQ(static_cast<TestNodeModel*>(nodeOf(guid).model())->sampleRate(), c.saved) << std::hex << guid;
        }
        restartService();
    }
}

}  // namespace
}  // namespace tarn_test
