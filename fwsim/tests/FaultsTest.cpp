// Scripted faults: busy answers, timeouts on the platform clock, short transfers, resets before and instead of
// an answer, and rules that wait for a number of transactions.
#include <gtest/gtest.h>

#include <chrono>

#include "PlatformClock.h"
#include "fwsim/devices/testnode/TestNodeRegisterMap.h"
#include "fwsim/testing/SimNetwork.h"

using namespace fwsim;
using namespace fwsim::traffic;

namespace {
// An address in the test node's app space, which answers both the reads and the writes sent below.
const UInt64 kApp = fwsim::kAddressMapBase + testnode::kSpaces[fwsim::kAppSpace].offset;
}

TEST(Faults, AScriptedBusyAnswerComesTheScriptedNumberOfTimesThenTheRealAnswer) {
    SimNetwork net = SimNetwork::withComputerAnd(TestNode{});
    // The node and the address must both match for the rule to act, and it is used up after three
    // answers.
    const std::size_t rule = net.faults().add(FaultRule::busy().onNode(net.node(1).guid()).at(kConfigRomOffset + 4).repeat(3));
    std::vector<IOReturn> answers;
    for (int i = 0; i < 5; ++i)
        answers.push_back(net.fromComputer(Request::readQuadlet(nodeIdOf(1), kConfigRomOffset + 4)).status);
    EXPECT_EQ(answers, (std::vector<IOReturn>{kFWBusyErr, kFWBusyErr, kFWBusyErr, kIOReturnSuccess, kIOReturnSuccess}));
    EXPECT_EQ(net.faults().remaining(rule), 0u);
    // Each busy attempt reached the node's link and is in its log.
    EXPECT_EQ(net.node(1).log().size(), 5u);
    // Index 2 is the third attempt, the last one the rule answers.
    EXPECT_EQ(net.node(1).log()[2].status, kFWBusyErr);
    // Other addresses were never hit.
    EXPECT_EQ(net.fromComputer(Request::readQuadlet(nodeIdOf(1), kConfigRomOffset)).status, kIOReturnSuccess);
}

TEST(Faults, ARuleCanWaitForANumberOfMatchingTransactions) {
    SimNetwork net = SimNetwork::withComputerAnd(TestNode{});
    // Two writes pass, the third times out, and the rule is then used up, as it acts once unless
    // told to repeat.
    net.faults().add(FaultRule::timeout().onKind(TxKind::WriteQuadlet).after(2));
    // Virtual time has to be on before a transaction times out, because the wait runs on the
    // platform clock and would otherwise take real time.
    platform::VirtualTimeScope virtualTime;
    std::vector<IOReturn> answers;
    for (UInt32 i = 0; i < 4; ++i) answers.push_back(net.fromComputer(Request::writeQuadlet(nodeIdOf(1), kApp, i)).status);
    EXPECT_EQ(answers, (std::vector<IOReturn>{kIOReturnSuccess, kIOReturnSuccess, kIOReturnTimeout, kIOReturnSuccess}));
}

// A rule armed by the state of the simulator passes the transactions by, uncounted, while it is not armed.
TEST(Faults, ARuleCanWaitForAStateOfTheSimulator) {
    SimNetwork net = SimNetwork::withComputerAnd(TestNode{});
    bool armed = false;
    // The condition captures the flag by reference, so the rule sees each change that the loop
    // makes to it.
    net.faults().add(FaultRule::timeout().onKind(TxKind::WriteQuadlet).after(1).onlyWhile([&armed] { return armed; }));
    platform::VirtualTimeScope virtualTime;
    std::vector<IOReturn> answers;
    for (UInt32 i = 0; i < 5; ++i) {
        // Writes 0 and 1 pass uncounted. Write 2 is the one that after(1) lets through, write 3
        // times out, and write 4 finds the rule used up. Had the first two been counted, write 2
        // would have timed out.
        armed = i >= 2;
        answers.push_back(net.fromComputer(Request::writeQuadlet(nodeIdOf(1), kApp, i)).status);
    }
    EXPECT_EQ(answers, (std::vector<IOReturn>{kIOReturnSuccess, kIOReturnSuccess, kIOReturnSuccess, kIOReturnTimeout,
                                              kIOReturnSuccess}));
}

TEST(Faults, TimeoutsWaitOnThePlatformClockSoThousandsOfSimulatedMillisecondsTakeNoRealTime) {
    SimNetwork net = SimNetwork::withComputerAnd(TestNode{});
    // This rule is not used up, so all 50 reads time out.
    net.faults().add(FaultRule::timeout().always());
    platform::VirtualTimeScope virtualTime;
    const auto realStart = std::chrono::steady_clock::now();
    for (int i = 0; i < 50; ++i)
        ASSERT_EQ(net.fromComputer(Request::readQuadlet(nodeIdOf(1), kApp)).status, kIOReturnTimeout);
    // The sum is exact because virtual time starts at zero and nothing but the timeouts moves it
    // on.
    EXPECT_EQ(platform::Clock::nowMs(), 50 * Bus::kResponseTimeoutMs);
    // The steady clock is real time, unaffected by the virtual scope, and shows that the waits did
    // not really sleep.
    EXPECT_LT(std::chrono::steady_clock::now() - realStart, std::chrono::milliseconds(500));
}

TEST(Faults, AShortTransferMovesOnlyPartOfTheBlockAndReportsSuccess) {
    SimNetwork net = SimNetwork::withComputerAnd(TestNode{});
    // The limit is in bytes: 4 of the 32 asked for arrive. The status is still success, so a
    // caller can notice the loss only by the transferred count or the data size.
    net.faults().add(FaultRule::shortTransfer(4).onKind(TxKind::ReadBlock));
    const Response read = net.fromComputer(Request::readBlock(nodeIdOf(1), fwsim::kAddressMapBase, 32));
    EXPECT_EQ(read.status, kIOReturnSuccess);
    EXPECT_EQ(read.data.size(), 4u);
    EXPECT_EQ(read.transferred, 4u);

    net.faults().add(FaultRule::shortTransfer(2).onKind(TxKind::WriteBlock));
    const Response write = net.fromComputer(Request::writeBlock(nodeIdOf(1), kApp, {1, 2, 3, 4}));
    EXPECT_EQ(write.status, kIOReturnSuccess);
    EXPECT_EQ(write.transferred, 2u);
    // The log holds the two bytes that were moved, not the four that were sent.
    EXPECT_EQ(net.node(1).log().back(), writeBlock(kApp, {1, 2}));
}

TEST(Faults, AResetBetweenTwoTransactionsFailsTheSecondWhenItCarriesTheOldGeneration) {
    SimNetwork net = SimNetwork::withComputerAnd(TestNode{});
    const UInt32 generation = net.bus().generation();
    // The first transaction passes. The reset then comes before the second is carried out, which
    // makes the generation in the request out of date.
    net.faults().add(FaultRule::resetBefore().after(1));
    const Request read = Request::readQuadlet(nodeIdOf(1), kApp).inGeneration(generation);
    EXPECT_EQ(net.fromComputer(read).status, kIOReturnSuccess);
    EXPECT_EQ(net.fromComputer(read).status, kIOFireWireBusReset);
    EXPECT_EQ(net.bus().generation(), generation + 1);
}

TEST(Faults, ABusResetFaultAnswers0xE0008014AndResetsTheBus) {
    SimNetwork net = SimNetwork::withComputerAnd(TestNode{});
    const UInt32 generation = net.bus().generation();
    net.faults().add(FaultRule::busReset());
    // The read carries no generation, so the error comes from the rule itself and not from a
    // generation check, unlike in the test above.
    EXPECT_EQ(net.fromComputer(Request::readQuadlet(nodeIdOf(1), kApp)).status, kIOFireWireBusReset);
    EXPECT_EQ(net.bus().generation(), generation + 1);
    // The rule acted once, so the same read now gets its real answer in the new generation.
    EXPECT_EQ(net.fromComputer(Request::readQuadlet(nodeIdOf(1), kApp)).status, kIOReturnSuccess);
}
