// The isochronous resource manager's registers: initial values, compare-and-swap, reset and pre-allocation.
#include <gtest/gtest.h>

#include "fwsim/bus/Irm.h"

using namespace fwsim;

TEST(IsochResourceRegisters, StartWithAllChannelsAndTheFullBandwidthFree) {
    IsochResourceManager irm;
    UInt32 value = 0;
    ASSERT_EQ(irm.read(kBandwidthAvailableOffset, value), kIOReturnSuccess);
    EXPECT_EQ(value, 4915u);
    ASSERT_EQ(irm.read(kChannelsAvailableHiOffset, value), kIOReturnSuccess);
    EXPECT_EQ(value, 0xFFFFFFFFu);
    ASSERT_EQ(irm.read(kChannelsAvailableLoOffset, value), kIOReturnSuccess);
    EXPECT_EQ(value, 0xFFFFFFFFu);
}

TEST(IsochResourceRegisters, SwapTakesPlaceOnlyWhenTheExpectedValueIsCurrent) {
    IsochResourceManager irm;
    UInt32 old = 0;
    ASSERT_EQ(irm.compareSwap(kChannelsAvailableHiOffset, 0xFFFFFFFF, 0xFBFFFFFF, old), kIOReturnSuccess);
    EXPECT_EQ(old, 0xFFFFFFFFu);
    EXPECT_EQ(irm.channelsAvailableHi(), 0xFBFFFFFFu);
    EXPECT_FALSE(irm.channelFree(5));

    // A stale expected value: no change, the current value comes back.
    ASSERT_EQ(irm.compareSwap(kChannelsAvailableHiOffset, 0xFFFFFFFF, 0x7FFFFFFF, old), kIOReturnSuccess);
    EXPECT_EQ(old, 0xFBFFFFFFu);
    EXPECT_EQ(irm.channelsAvailableHi(), 0xFBFFFFFFu);
}

TEST(IsochResourceRegisters, ResetRestoresInitialValuesAndTakesPreallocatedResourcesAgain) {
    IsochResourceManager irm;
    irm.setPreallocated({0, 33}, 1000);
    EXPECT_EQ(irm.channelsAvailableHi(), 0x7FFFFFFFu);
    EXPECT_EQ(irm.channelsAvailableLo(), 0xBFFFFFFFu);
    EXPECT_EQ(irm.bandwidthAvailable(), 3915u);

    UInt32 old = 0;
    irm.compareSwap(kBandwidthAvailableOffset, 3915, 3000, old);
    irm.takeChannel(7);
    irm.reset(2);
    EXPECT_EQ(irm.bandwidthAvailable(), 3915u);
    EXPECT_EQ(irm.channelsAvailableHi(), 0x7FFFFFFFu);
    EXPECT_EQ(irm.channelsAvailableLo(), 0xBFFFFFFFu);
    EXPECT_EQ(irm.busManagerId(), 2u);
}

// Another client wins a channel and some bandwidth in the second the next reset gives: taken after that reset, beside
// the pre-allocations, and not before it nor after the reset that follows.
TEST(IsochResourceRegisters, WhatAnotherClientTakesAtTheNextResetIsTakenThenOnly) {
    IsochResourceManager irm;
    irm.setPreallocated({0}, 1000);
    irm.takeAtNextReset({5}, 200);
    EXPECT_TRUE(irm.channelFree(5));
    EXPECT_EQ(irm.bandwidthAvailable(), 3915u);

    irm.reset(2);
    EXPECT_FALSE(irm.channelFree(5));
    EXPECT_FALSE(irm.channelFree(0));
    EXPECT_EQ(irm.bandwidthAvailable(), 3715u);

    irm.reset(2);
    EXPECT_TRUE(irm.channelFree(5));
    EXPECT_FALSE(irm.channelFree(0));
    EXPECT_EQ(irm.bandwidthAvailable(), 3915u);
}

TEST(IsochResourceRegisters, AnOffsetOutsideTheRegistersIsAnAddressError) {
    IsochResourceManager irm;
    UInt32 value = 0;
    EXPECT_EQ(irm.read(0xFFFFF000022C, value), kIOFireWireAddressError);
    EXPECT_EQ(irm.compareSwap(0xFFFFF0000218, 0, 1, value), kIOFireWireAddressError);
}
