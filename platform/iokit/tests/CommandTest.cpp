// IOFireWireLib command objects: the transaction runs and completes when the run loop runs; a bus reset fails a
// pending fail-on-reset command; Cancel withdraws; compare-and-swap reports the old value through Locked.
#include <gtest/gtest.h>

#include <cstring>

#include "IOKitTestSupport.h"
#include "fwsim/devices/testnode/TestNodeRegisterMap.h"
#include "fwsim/testing/SimNetwork.h"

using namespace fwsim;
using namespace fwsim::traffic;
using namespace iokittest;

namespace {

// Index 1 is the test node, the one net.node(1) names too. `at` throws when the controller or the
// child is absent, so a broken setup ends the test here.
io_object_t nodeService(std::size_t index) {
    return children(services("IOFireWireController").at(0), kIOServicePlane).at(index);
}

// The address of this object travels as a command's refCon, so it must outlive a command that can
// still complete. Statuses are kept in the order the callbacks ran.
struct Completions {
    std::vector<IOReturn> statuses;
    static void callback(void* refCon, IOReturn status) { static_cast<Completions*>(refCon)->statuses.push_back(status); }
};

// Declaration order matters: net must exist before nodeService searches the registry, and node
// before device is made for it.
class CommandTest : public ::testing::Test {
protected:
    SimNetwork net = SimNetwork::withComputerAnd(TestNode{});
    io_object_t node = nodeService(1);
    Device device{node};
    Completions done;

    // Completions arrive through the run loop that pump() turns, so the device is opened on it
    // first.
    void SetUp() override { device.openOnRunLoop(); }

    // Reads one quadlet (4 bytes) into a buffer that must stay alive while the command is pending.
    // The caller owns the returned reference and releases it. Tests that pass failOnReset false
    // give 0 as generation.
    IOFireWireLibCommandRef readCommand(UInt64 offset, UInt32* buffer, bool failOnReset, UInt32 generation) {
        const FWAddress addr = at(0, offset);
        return device->CreateReadCommand(*device, node, &addr, buffer, 4, Completions::callback, failOnReset,
                                         generation, &done, CFUUIDGetUUIDBytes(kIOFireWireReadCommandInterfaceID));
    }
};

}  // namespace

TEST_F(CommandTest, AReadRunsAndCompletesOnlyWhenTheRunLoopRuns) {
    UInt32 value = 0;
    IOFireWireLibCommandRef command = readCommand(kConfigRomOffset + 4, &value, false, 0);
    ASSERT_NE(command, nullptr);
    ASSERT_EQ((*command)->Submit(command), kIOReturnSuccess);
    EXPECT_TRUE((*command)->IsExecuting(command));
    // A command that is still pending refuses a second Submit.
    EXPECT_EQ((*command)->Submit(command), kIOReturnBusy);
    // Submit only queues the read: before the run loop turns, the node has seen nothing and no
    // callback has run.
    EXPECT_TRUE(net.node(1).log().empty());
    EXPECT_TRUE(done.statuses.empty());

    pump();
    EXPECT_EQ(done.statuses, (std::vector<IOReturn>{kIOReturnSuccess}));
    EXPECT_EQ(std::memcmp(&value, "1394", 4), 0);  // the bytes as they lie on the bus
    EXPECT_EQ((*command)->GetTransferredBytes(command), 4u);
    // A single entry also shows that the refused Submit queued no second read.
    EXPECT_EQ(net.node(1).log(), (TransactionLog{readBlock(kConfigRomOffset + 4, 4)}));
    (*command)->Release(command);
}

TEST_F(CommandTest, ABusResetFailsAPendingFailOnResetCommandOfTheOldGeneration) {
    UInt32 value = 0;
    // The guarded read carries the generation current now, which the reset below makes stale.
    IOFireWireLibCommandRef guarded = readCommand(kConfigRomOffset, &value, true, device.generation());
    UInt32 other = 0;
    IOFireWireLibCommandRef plain = readCommand(kConfigRomOffset, &other, false, 0);
    (*guarded)->Submit(guarded);
    (*plain)->Submit(plain);

    // The reset must fall between Submit and pump, while both reads are still pending.
    net.resetBus();
    pump();

    // Statuses come in submission order: the guarded read fails, then the plain one succeeds.
    EXPECT_EQ(done.statuses, (std::vector<IOReturn>{kIOFireWireBusReset, kIOReturnSuccess}));
    EXPECT_EQ(net.node(1).log().size(), 1u);  // only the plain read reached the node
    (*guarded)->Release(guarded);
    (*plain)->Release(plain);
}

TEST_F(CommandTest, ACancelledCommandNeverCompletes) {
    UInt32 value = 0;
    IOFireWireLibCommandRef command = readCommand(kConfigRomOffset, &value, false, 0);
    (*command)->Submit(command);
    // Cancel answers for itself with success, while the reason it was given becomes the command's
    // own status.
    EXPECT_EQ((*command)->Cancel(command, kIOReturnAborted), kIOReturnSuccess);
    EXPECT_EQ((*command)->GetStatus(command), kIOReturnAborted);
    pump();
    // Withdrawal runs no callback, not even with the abort status, so a caller must not wait for
    // one.
    EXPECT_TRUE(done.statuses.empty());
    EXPECT_TRUE(net.node(1).log().empty());
    // The transaction has left the bus queue as well, rather than merely losing its callback.
    EXPECT_EQ(net.bus().pendingCount(), 0u);
    (*command)->Release(command);
}

TEST_F(CommandTest, AStalledCommandCannotBeCancelledAndNeverCompletes) {
    net.faults().add(FaultRule::stall().onNode(net.node(1).guid()));
    UInt32 value = 0;
    IOFireWireLibCommandRef command = readCommand(kConfigRomOffset, &value, false, 0);
    (*command)->Submit(command);
    // The stall takes hold once the read goes out. Cancelling before this pump would meet a merely
    // pending command, which can be withdrawn as in the test above.
    pump();
    EXPECT_TRUE(done.statuses.empty());
    EXPECT_TRUE((*command)->IsExecuting(command));
    EXPECT_EQ((*command)->Cancel(command, kIOReturnAborted), kIOReturnBusy);
    (*command)->Release(command);
}

TEST_F(CommandTest, ReleasingAPendingCommandWithdrawsIt) {
    UInt32 value = 0;
    IOFireWireLibCommandRef command = readCommand(kConfigRomOffset, &value, false, 0);
    (*command)->Submit(command);
    (*command)->Release(command);
    // Turning the loop after the release shows that nothing is left to call back for the released
    // command.
    pump();
    EXPECT_TRUE(done.statuses.empty());
    EXPECT_EQ(net.bus().pendingCount(), 0u);
}

TEST_F(CommandTest, ACompareSwapCommandGivesTheOldValueThroughLocked) {
    const FWAddress enabler = at(0, testnode::tarnRegister(testnode::kEnablerAddress));
    // The swap writes the new value only if the register still holds kFreeAddress, the expected
    // one.
    IOFireWireLibCommandRef command = device->CreateCompareSwapCommand64(
        *device, node, &enabler, testnode::kFreeAddress, 0xFFC0000100000000ull, Completions::callback, false, 0,
        &done, CFUUIDGetUUIDBytes(kIOFireWireCompareSwapCommandInterfaceID));
    ASSERT_NE(command, nullptr);
    UInt64 old = 0;
    // No old value exists until the lock transaction has completed.
    EXPECT_EQ((*command)->Locked64(command, &old), kIOReturnNotReady);
    (*command)->Submit(command);
    pump();
    ASSERT_EQ(done.statuses, (std::vector<IOReturn>{kIOReturnSuccess}));
    EXPECT_TRUE((*command)->DidLock(command));
    ASSERT_EQ((*command)->Locked64(command, &old), kIOReturnSuccess);
    EXPECT_EQ(old, testnode::kFreeAddress);
    UInt32 narrow = 0;
    // The 32-bit accessor refuses a 64-bit command rather than cutting the value short.
    EXPECT_EQ((*command)->Locked(command, &narrow), kIOReturnUnsupported);

    // The same swap again loses: the register is no longer free.
    (*command)->Submit(command);
    // A completed command may be submitted again, with the same expected and new values.
    pump();
    EXPECT_EQ(done.statuses.back(), kIOReturnCannotLock);
    EXPECT_FALSE((*command)->DidLock(command));
    ASSERT_EQ((*command)->Locked64(command, &old), kIOReturnSuccess);
    // The old value is now what the first swap stored, which tells the loser who holds the
    // register.
    EXPECT_EQ(old, 0xFFC0000100000000ull);
    (*command)->Release(command);
}

TEST_F(CommandTest, ACommandIdOfTheWrongKindMakesNoCommand) {
    UInt32 value = 0;
    const FWAddress addr = at(0, kConfigRomOffset);
    EXPECT_EQ(device->CreateReadCommand(*device, node, &addr, &value, 4, Completions::callback, false, 0, &done,
                                        CFUUIDGetUUIDBytes(kIOFireWireWriteCommandInterfaceID)),
              nullptr);
}

TEST_F(CommandTest, AWriteCommandSendsItsBufferAsItWasAtSubmit) {
    // Copying the bytes in keeps them in bus order whatever the host's byte order.
    UInt32 word = 0;
    const UInt8 bytes[4] = {0xCA, 0xFE, 0x00, 0x01};
    std::memcpy(&word, bytes, 4);
    const FWAddress identify = at(0, testnode::tarnRegister(testnode::kIdentify));
    IOFireWireLibCommandRef command =
        device->CreateWriteCommand(*device, node, &identify, &word, 4, Completions::callback, false, 0, &done,
                                   CFUUIDGetUUIDBytes(kIOFireWireWriteCommandInterfaceID));
    (*command)->Submit(command);
    // Cleared between Submit and pump: a command that read its buffer only when run would send
    // zeros.
    word = 0;
    pump();
    EXPECT_EQ(done.statuses, (std::vector<IOReturn>{kIOReturnSuccess}));
    EXPECT_EQ(net.testNode(1).identifyCount(), 1u);
    EXPECT_EQ(net.node(1).log(),
              (TransactionLog{writeBlock(testnode::tarnRegister(testnode::kIdentify), {0xCA, 0xFE, 0x00, 0x01})}));
    (*command)->Release(command);
}
