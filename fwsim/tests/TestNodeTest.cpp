// The test node as the enabler meets it: its address map, the claim registers, the stream request, identify
// and serial registers, and the writes it sends to the computer that claimed it.
#include <gtest/gtest.h>

#include "PlatformClock.h"
#include "fwsim/devices/testnode/TestNodeRegisterMap.h"
#include "fwsim/testing/SimNetwork.h"

using namespace fwsim;
using namespace fwsim::traffic;
using namespace fwsim::testnode;

namespace {

// The computer's node id with an offset, as a claim register holds it.
constexpr UInt64 kComputerSpace = 0xFFC0'0001'0000'0000ull;

}  // namespace

TEST(TestNodeRegisters, TheAddressMapListsTheFourSpaces) {
    SimNetwork net = SimNetwork::withComputerAnd(TestNode{});
    const Response r = net.fromComputer(Request::readBlock(nodeIdOf(1), kAddressMapBase, kAddressMapBytes));
    ASSERT_EQ(r.status, kIOReturnSuccess);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(loadBig32(r.data.data() + 8 * i), kSpaces[i].offset) << kSpaces[i].name;
        EXPECT_EQ(loadBig32(r.data.data() + 8 * i + 4), kSpaces[i].size) << kSpaces[i].name;
    }
    const UInt64 version = kAddressMapBase + kSpaces[kCoreSpace].offset + kCoreVersion;
    EXPECT_EQ(net.fromComputer(Request::readQuadlet(nodeIdOf(1), version)).quadlet, 0x00010000u);
}

TEST(TestNodeRegisters, TheEnablerAddressIsClaimedByA64BitSwapFromItsFreeValue) {
    SimNetwork net = SimNetwork::withComputerAnd(TestNode{});
    const UInt64 enabler = tarnRegister(kEnablerAddress);
    const Response read = net.fromComputer(Request::lock64(nodeIdOf(1), enabler, kFreeAddress, kFreeAddress));
    EXPECT_EQ(read.old, kFreeAddress);
    const Response claim = net.fromComputer(Request::lock64(nodeIdOf(1), enabler, kFreeAddress, kComputerSpace));
    EXPECT_EQ(claim.old, kFreeAddress);
    const Response second = net.fromComputer(Request::lock64(nodeIdOf(1), enabler, kFreeAddress, 0xFFC2'0000'0000'0000));
    EXPECT_EQ(second.old, kComputerSpace);
    EXPECT_EQ(net.testNode(1).enablerAddress(), kComputerSpace);
    // Reads show the register as two big-endian quadlets.
    EXPECT_EQ(net.fromComputer(Request::readQuadlet(nodeIdOf(1), enabler)).quadlet, 0xFFC00001u);
    EXPECT_EQ(net.node(1).log(), (TransactionLog{lock64(enabler, kFreeAddress, kFreeAddress),
                                                 lock64(enabler, kFreeAddress, kComputerSpace),
                                                 lock64(enabler, kFreeAddress, 0xFFC2'0000'0000'0000),
                                                 readQuadlet(enabler)}));
}

TEST(TestNodeRegisters, StreamRequestsIdentifyAndSerialDataAreKept) {
    SimNetwork net = SimNetwork::withComputerAnd(TestNode{});
    net.fromComputer(Request::writeQuadlet(nodeIdOf(1), tarnRegister(kFirstStreamRequest + 4), 0x01400005));
    EXPECT_EQ(net.testNode(1).bandwidthRequest(1), 0x0140);
    EXPECT_EQ(net.testNode(1).channelRequest(1), 5);
    // The channel request alone, as a 2-byte write at Tarn space + 14 + 4n.
    net.fromComputer(Request::writeBlock(nodeIdOf(1), tarnRegister(14 + 4 * 2), {0x00, 0x21}));
    EXPECT_EQ(net.testNode(1).channelRequest(2), 0x21);
    net.fromComputer(Request::writeQuadlet(nodeIdOf(1), tarnRegister(kIdentify), 1));
    net.fromComputer(Request::writeQuadlet(nodeIdOf(1), tarnRegister(kIdentify), 1));
    EXPECT_EQ(net.testNode(1).identifyCount(), 2u);
    net.fromComputer(Request::writeQuadlet(nodeIdOf(1), tarnRegister(kSerialDataOut), 0x02903C7F));
    EXPECT_EQ(net.testNode(1).serialDataOut(), (std::vector<UInt32>{0x02903C7F}));
}

// The rate a program set is the one the next program reads, across bus resets too.
TEST(TestNodeRegisters, TheSampleRateIsTheOneLastSetAndOutlastsABusReset) {
    SimNetwork net = SimNetwork::withComputerAnd(TestNode{});
    const UInt64 rate = tarnRegister(kSampleRate);
    EXPECT_EQ(net.fromComputer(Request::readQuadlet(nodeIdOf(1), rate)).quadlet, 48000u);
    ASSERT_EQ(net.fromComputer(Request::writeQuadlet(nodeIdOf(1), rate, 96000)).status, kIOReturnSuccess);
    net.resetBus();
    EXPECT_EQ(net.fromComputer(Request::readQuadlet(nodeIdOf(1), rate)).quadlet, 96000u);
    EXPECT_EQ(net.testNode(1).sampleRate(), 96000u);
}

TEST(TestNodeWrites, AnInterruptGoesToTheClaimingAddressAndNowhereWithoutAClaim) {
    SimNetwork net = SimNetwork::withComputerAnd(TestNode{});
    EXPECT_EQ(net.testNode(1).sendInterrupt(0x81000000), kIOReturnNotReady);
    // No pseudo address space at that offset: the computer's node answers address error.
    net.testNode(1).setEnablerAddress(kComputerSpace);
    EXPECT_EQ(net.testNode(1).sendInterrupt(0x81000000), kIOFireWireAddressError);
    EXPECT_EQ(net.computer().log(), (TransactionLog{writeQuadlet(kComputerSpace & kOffsetMask, 0x81000000)}));
    EXPECT_EQ(net.computer().log()[0].source, 0xFFC1);
}

TEST(TestNodeWrites, AClaimKeptAcrossAResetMayNameANodeThatIsGone) {
    SimNetwork net = SimNetwork::withComputerAnd(TestNode{.claimAtReset = ClaimAtReset::Keep});
    net.testNode(1).setEnablerAddress(0xFFC5'0001'0000'0000ull);
    platform::VirtualTimeScope virtualTime;
    EXPECT_EQ(net.testNode(1).sendInterrupt(0x81000000), kIOReturnTimeout);
}
