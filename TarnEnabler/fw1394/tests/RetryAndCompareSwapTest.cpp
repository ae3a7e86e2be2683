// The layer's two retry shapes: the busy retry and the bounded compare-and-swap loop; and UTimer.
#include <gtest/gtest.h>

#include <vector>

#include "BusyRetry.h"
#include "CompareAndSwapLoop.h"
#include "PlatformClock.h"
#include "UTimer.h"

namespace {

using fw1394::CasStep;
using fw1394::CompareAndSwapLoop;
using fw1394::RetryWhileBusy;

// One row of the busy-retry table: the test feeds answers to RetryWhileBusy one per call, then
// checks the number of calls, the returned status and the virtual time spent waiting.
struct BusyCase {
    const char* name;
    std::vector<OSStatus> answers;  // what successive calls answer
    int calls;
    OSStatus result;
    UInt64 waitedMs;
};

// Waits fall only between calls, so five busy answers cost four waits of 3 ms, 12 ms in all. That
// row holds a sixth answer so that one call too many would show up as a wrong count.
TEST(BusyRetry, RetriesBusyAndResetAnswersFiveTimesThreeMillisecondsApart) {
    const BusyCase cases[] = {
        {"success at once", {noErr}, 1, noErr, 0},
        {"busy then success", {kFWBusyErr, noErr}, 2, noErr, 3},
        {"reset twice then success", {kIOFireWireBusReset, kIOFireWireBusReset, noErr}, 3, noErr, 6},
        {"busy throughout", {kFWBusyErr, kFWBusyErr, kFWBusyErr, kFWBusyErr, kFWBusyErr, kFWBusyErr}, 5,
         kFWBusyErr, 12},
        {"other failure is not retried", {kIOReturnTimeout, noErr}, 1, kIOReturnTimeout, 0},
        {"busy then another failure", {kFWBusyErr, kIOReturnNoDevice}, 2, kIOReturnNoDevice, 3},
    };
    for (const BusyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each row, because waitedMs is counted from zero.
        platform::VirtualTimeScope virtualTime;
        int calls = 0;
        // at() throws when a row's answers run out, so an unexpected extra call fails the test
        // instead of reading past the vector.
        const OSStatus result = RetryWhileBusy([&] { return c.answers.at(static_cast<std::size_t>(calls++)); });
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(platform::Clock::nowMs(), c.waitedMs);
    }
}

// A register that another bus client changes before each of our first `competitorSwaps` swaps.
struct ContendedRegister {
    UInt32 value = 100;
    int competitorSwaps = 0;
    int reads = 0;
    int swaps = 0;

    OSStatus read(UInt32& out) {
        ++reads;
        out = value;
        return noErr;
    }
    OSStatus swap(UInt32 expected, UInt32 next, UInt32& found) {
        ++swaps;
        // The competitor acts after the caller's read and before the comparison, which is what
        // makes the swap lose.
        if (competitorSwaps > 0) {
            --competitorSwaps;
            value += 1;
        }
        // Taken before the store, so found equals expected exactly when the swap took place.
        found = value;
        if (value == expected) value = next;
        return noErr;
    }
    OSStatus subtract(UInt32 amount) {
        return CompareAndSwapLoop<UInt32>(
            [this](UInt32& v) { return read(v); },
            [amount](UInt32 v) {
                // The comparison comes first because the subtraction is unsigned: 100 - 500 would
                // wrap to a huge value.
                return v < amount ? CasStep<UInt32>::finish(kIOReturnNoBandwidth) : CasStep<UInt32>::swapTo(v - amount);
            },
            [this](UInt32 e, UInt32 n, UInt32& f) { return swap(e, n, f); });
    }
};

// Four lost swaps take the value from 100 to 104; the fifth read sees 104 and its swap stores 94.
TEST(CompareAndSwapLoop, LostSwapIsRetriedOnAFreshReadAndAppliedOnce) {
    ContendedRegister reg;
    reg.competitorSwaps = 4;
    EXPECT_EQ(reg.subtract(10), noErr);
    EXPECT_EQ(reg.value, 104u - 10u);
    EXPECT_EQ(reg.reads, 5);
    EXPECT_EQ(reg.swaps, 5);
}

TEST(CompareAndSwapLoop, GivesUpBusyAfterFiveLostSwaps) {
    ContendedRegister reg;
    reg.competitorSwaps = 1000;
    EXPECT_EQ(reg.subtract(10), kIOReturnBusy);
    EXPECT_EQ(reg.swaps, 5);
    EXPECT_EQ(reg.value, 105u);  // only the competitor's changes
}

TEST(CompareAndSwapLoop, FinishingStepAndFailuresStopWithoutSwapping) {
    ContendedRegister reg;
    EXPECT_EQ(reg.subtract(500), kIOReturnNoBandwidth);
    EXPECT_EQ(reg.swaps, 0);

    // The swap here would succeed, so the timeout can only come from the read.
    const OSStatus readFails = CompareAndSwapLoop<UInt32>([](UInt32&) { return kIOReturnTimeout; },
                                                          [](UInt32 v) { return CasStep<UInt32>::swapTo(v); },
                                                          [](UInt32, UInt32, UInt32&) { return noErr; });
    EXPECT_EQ(readFails, kIOReturnTimeout);
    // A failing swap's own status comes back, unlike the kIOReturnBusy given after five lost
    // swaps. The 64-bit form is exercised here too.
    const OSStatus swapFails = CompareAndSwapLoop<UInt64>([](UInt64& v) { v = 1; return noErr; },
                                                          [](UInt64 v) { return CasStep<UInt64>::swapTo(v + 1); },
                                                          [](UInt64, UInt64, UInt64&) { return kFWBusyErr; });
    EXPECT_EQ(swapFails, kFWBusyErr);
}

TEST(UTimer, WaitFollowsThePlatformClockAndGetMillisecondsSeesNoTimePass) {
    platform::VirtualTimeScope virtualTime;
    EXPECT_EQ(UTimer::GetMilliseconds(), 0u);
    EXPECT_EQ(UTimer::Wait(100), 0);
    EXPECT_EQ(platform::Clock::nowMs(), 100u);
    // Still 0 with the platform clock at 100, so two of these readings cannot measure a Wait.
    EXPECT_EQ(UTimer::GetMilliseconds(), 0u);
}

}  // namespace
