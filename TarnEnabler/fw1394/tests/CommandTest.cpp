// Command objects: submission, completion on the run loop, and what their destruction does to a pending
// transaction.
#include <gtest/gtest.h>

#include <vector>

#include "C1394Command.h"
#include "C1394CommandVars.h"
#include "C1394Device.h"
#include "CarbonEvents.h"
#include "FireWireTestStack.h"
#include "PlatformClock.h"
#include "fwsim/devices/testnode/TestNodeRegisterMap.h"

namespace {

using fwsim::TestNode;
using fwsim::TransactionLog;
namespace traffic = fwsim::traffic;
namespace testnode = fwsim::testnode;

// Offset of the first config ROM quadlet, without node id bits. Reads from here are checked
// against configRom().at(0).
constexpr UInt64 kRomBase = 0xFFFF'F000'0400ull;
const UInt64 kAppSpace = fwsim::kAddressMapBase + testnode::kSpaces[fwsim::kAppSpace].offset;

struct Completion {
    C1394Command* command;
    void* parameter;
    SInt32 status;
};

// The parameter is the vector itself, handed to each command's constructor, so the vector must
// outlive the commands that report into it.
void recordCompletion(C1394Command* command, void* parameter, SInt32 status) {
    static_cast<std::vector<Completion>*>(parameter)->push_back({command, parameter, status});
}

// Members are built in declaration order: the simulated network first, then the stack that
// attaches to it, then the device, which needs both. Commands are locals of the tests, so they are
// destroyed before the device and the vector they point to.
class CommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(device.open(), noErr);
        net.node(1).clearLog();  // the topology snapshot's read of the root's BUS_MANAGER_ID
    }

    fwsim::SimNetwork net = fwsim::SimNetwork::withComputerAnd(TestNode{});
    fw1394test::FireWireStack stack;
    C1394Device device{&stack.bus(), stack.node(net.node(1).guid())};
    std::vector<Completion> completions;
};

TEST_F(CommandTest, QuadletReadDeliversTheValueOnlyWithItsCompletion) {
    C1394ReadQuadletCommand command(&device, &recordCompletion, &completions);
    UInt32 value = 0xDEADBEEF;
    ASSERT_EQ(device.ReadQuadlet(kRomBase, &value, &command), noErr);
    // Submission returns noErr before any data has moved. The result arrives during the run loop
    // pass, so the buffer must stay valid until then.
    EXPECT_EQ(value, 0xDEADBEEFu);
    EXPECT_TRUE(completions.empty());
    fw1394test::PumpRunLoop();
    ASSERT_EQ(completions.size(), 1u);
    EXPECT_EQ(completions[0].command, &command);
    EXPECT_EQ(completions[0].status, noErr);
    EXPECT_EQ(value, net.node(1).configRom().at(0));
    EXPECT_EQ(command.GetTransferredBytes(), 4u);
    EXPECT_EQ(command.GetParameter(), &completions);
    EXPECT_EQ(command.GetDevicePtr(), &device);
    // A quadlet command is a block transfer of 4 bytes.
    EXPECT_EQ(net.node(1).log(), (TransactionLog{traffic::readBlock(kRomBase, 4)}));
}

TEST_F(CommandTest, WritesAndBlockReadsReachTheNodeAsGiven) {
    C1394WriteQuadletCommand writeQuadlet(&device, &recordCompletion, &completions);
    C1394WriteBlockCommand writeBlock(&device, &recordCompletion, &completions);
    C1394ReadBlockCommand readBlock(&device, &recordCompletion, &completions);
    ASSERT_EQ(device.WriteQuadlet(kAppSpace, 0x11223344, &writeQuadlet), noErr);
    // Each command is pumped to completion before the next one goes out. That fixes the order of
    // the log and lets the read see both writes.
    fw1394test::PumpRunLoop();
    const UInt8 bytes[6] = {1, 2, 3, 4, 5, 6};
    UInt32 size = 6;
    ASSERT_EQ(device.WriteBlock(kAppSpace + 4, &size, bytes, &writeBlock), noErr);
    fw1394test::PumpRunLoop();
    UInt8 back[10] = {};
    // The size is set again because the same variable described the 6-byte write. The 10 bytes
    // cover the quadlet at offset 0 and the block at offset 4, which adjoin.
    size = 10;
    ASSERT_EQ(device.ReadBlock(kAppSpace, &size, back, &readBlock), noErr);
    fw1394test::PumpRunLoop();
    ASSERT_EQ(completions.size(), 3u);
    for (const Completion& c : completions) EXPECT_EQ(c.status, noErr);
    // The quadlet 0x11223344 lies on the bus most significant byte first, so it reads back as
    // 0x11, 0x22, 0x33, 0x44.
    EXPECT_EQ(std::vector<UInt8>(back, back + 10), (std::vector<UInt8>{0x11, 0x22, 0x33, 0x44, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(readBlock.GetTransferredBytes(), 10u);
    EXPECT_EQ(net.node(1).log(), (TransactionLog{traffic::writeBlock(kAppSpace, {0x11, 0x22, 0x33, 0x44}),
                                                 traffic::writeBlock(kAppSpace + 4, {1, 2, 3, 4, 5, 6}),
                                                 traffic::readBlock(kAppSpace, 10)}));
}

TEST_F(CommandTest, CompareAndSwapCommandsReportTheValueFoundWonOrLost) {
    C1394CompareSwap64Command claim(&device, &recordCompletion, &completions);
    const UInt64 reg = testnode::tarnRegister(testnode::kEnablerAddress);
    UInt64 old64 = 0;
    // The register holds kFreeAddress, not 5, so nothing is swapped. The status is still noErr: a
    // caller learns that it lost only by comparing the old value with the one it expected.
    ASSERT_EQ(device.CompareAndSwap(reg, UInt64{5}, UInt64{6}, &old64, &claim), noErr);  // loses
    fw1394test::PumpRunLoop();
    EXPECT_EQ(old64, testnode::kFreeAddress);
    // The same command object is submitted a second time, which works here because its first
    // transaction has completed.
    ASSERT_EQ(device.CompareAndSwap(reg, testnode::kFreeAddress, UInt64{0xFFC0'0001'0000'0000ull}, &old64, &claim),
              noErr);
    fw1394test::PumpRunLoop();
    EXPECT_EQ(old64, testnode::kFreeAddress);
    EXPECT_EQ(net.testNode(1).enablerAddress(), 0xFFC0'0001'0000'0000ull);

    C1394CompareSwap32Command swap32(&device, &recordCompletion, &completions);
    UInt32 old32 = 0;
    // Without a command the write is done when the call returns and records no completion. The
    // three entries counted below are the two claims and the 32-bit swap.
    ASSERT_EQ(device.WriteQuadlet(kAppSpace, 40, nullptr), noErr);
    ASSERT_EQ(device.CompareAndSwap(kAppSpace, UInt32{41}, UInt32{42}, &old32, &swap32), noErr);
    fw1394test::PumpRunLoop();
    // 41 was expected but 40 was found, so this swap loses as well and reports 40.
    EXPECT_EQ(old32, 40u);
    ASSERT_EQ(completions.size(), 3u);
    for (const Completion& c : completions) EXPECT_EQ(c.status, noErr);
}

TEST_F(CommandTest, CompletionOfAnotherClassIsDropped) {
    C1394ReadBlockCommand block(&device, &recordCompletion, &completions);
    UInt32 value = 7;
    // The block command carries a pointer to value as its data. A callback that took the command
    // for its own class could write its result there, so the 7 must survive both calls.
    block.SetData(reinterpret_cast<std::uintptr_t>(&value));
    C1394ReadQuadletCommand_Callback(block.GetCommandVars(), kIOReturnSuccess);
    C1394CompareSwap32Command_Callback(block.GetCommandVars(), kIOReturnSuccess);
    EXPECT_TRUE(completions.empty());
    EXPECT_EQ(value, 7u);
}

TEST_F(CommandTest, CommandOnAClosedDeviceCannotBeSubmitted) {
    C1394Device closed(&stack.bus(), stack.node(net.node(1).guid()));
    C1394ReadQuadletCommand command(&closed, &recordCompletion, &completions);
    UInt32 value = 0;
    EXPECT_EQ(command.Submit(), notOpenErr);
    // Opening the device afterwards does not help a command constructed while it was closed; a new
    // command is needed.
    ASSERT_EQ(closed.open(), noErr);
    EXPECT_EQ(closed.ReadQuadlet(kRomBase, &value, &command), notOpenErr);  // made while closed
}

TEST_F(CommandTest, DestroyingAPendingCommandWithdrawsIt) {
    {
        // The command dies at the end of this scope, before the run loop has run. The read
        // therefore never reaches the node, and no completion can touch the command or value,
        // which are gone by then.
        C1394ReadQuadletCommand command(&device, &recordCompletion, &completions);
        UInt32 value = 0;
        ASSERT_EQ(device.ReadQuadlet(kRomBase, &value, &command), noErr);
    }
    fw1394test::PumpRunLoop();
    EXPECT_TRUE(completions.empty());
    EXPECT_TRUE(net.node(1).log().empty());
}

TEST_F(CommandTest, UncancellableCommandsDestructorGivesUpAfterSixHundredTicks) {
    // The destructor's wait is spent on the virtual clock. At about 60 ticks a second, 600 ticks
    // would otherwise cost the test ten seconds.
    platform::VirtualTimeScope virtualTime;
    net.faults().add(fwsim::FaultRule::stall().onNode(net.node(1).guid()));
    UInt32 start = 0;
    {
        C1394ReadQuadletCommand command(&device, &recordCompletion, &completions);
        UInt32 value = 0;
        ASSERT_EQ(device.ReadQuadlet(kRomBase, &value, &command), noErr);
        fw1394test::PumpRunLoop();  // the transaction starts and is never answered
        // Taken after the pump, as the last step in the scope, so the difference measures the
        // command's destructor alone.
        start = TickCount();
    }
    const UInt32 waited = TickCount() - start;
    EXPECT_GE(waited, 600u);
    // One tick of slack, since the wait may end just past a tick boundary.
    EXPECT_LE(waited, 601u);
    EXPECT_TRUE(completions.empty());
}

}  // namespace
