/*
 * Checks that Clock counts waits instead of sleeping while a VirtualTimeScope lives.
 */
#include "PlatformClock.h"

#include <chrono>

#include <gtest/gtest.h>

TEST(PlatformClock, VirtualWaitsAdvanceTimeWithoutSleeping) {
    platform::VirtualTimeScope virtualTime;
    const auto realStart = std::chrono::steady_clock::now();
    for (int i = 0; i < 5000; ++i) platform::Clock::sleepMs(1000);
    // 5000 waits of 1000 ms make 5,000,000 ms exactly, so virtual time has to start at zero.
    EXPECT_EQ(platform::Clock::nowMs(), 5'000'000u);
    EXPECT_LT(std::chrono::steady_clock::now() - realStart, std::chrono::seconds(1));
}

TEST(PlatformClock, LeavingTheScopeRestoresRealTime) {
    {
        platform::VirtualTimeScope virtualTime;
        EXPECT_TRUE(platform::Clock::isVirtual());
    }
    EXPECT_FALSE(platform::Clock::isVirtual());
}
