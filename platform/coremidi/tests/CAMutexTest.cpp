// The SDK's mutex: entered once per thread, released only by the scope that entered it.
#include <thread>

#include <gtest/gtest.h>

#include "CAMutex.h"

namespace {

TEST(CAMutex, ANestedLockerOfTheOwnerNeitherBlocksNorReleases) {
    CAMutex mutex("test.mutex");
    {
        CAMutex::Locker outer(mutex);
        EXPECT_TRUE(mutex.IsOwner());
        {
            CAMutex::Locker inner(mutex);
            EXPECT_TRUE(mutex.IsOwner());
        }
        EXPECT_TRUE(mutex.IsOwner());  // the inner scope did not let it go
    }
    EXPECT_FALSE(mutex.IsOwner());
}

TEST(CAMutex, AnotherThreadWaitsUntilTheOwnerLetsGo) {
    CAMutex mutex("test.mutex");
    ASSERT_TRUE(mutex.Lock());
    bool otherTookIt = false;
    std::thread other([&] {
        CAMutex::Locker hold(mutex);
        otherTookIt = mutex.IsOwner();
    });
    EXPECT_FALSE(mutex.Lock());  // already the owner
    mutex.Unlock();
    other.join();
    EXPECT_TRUE(otherTookIt);
    EXPECT_FALSE(mutex.IsOwner());
}

}  // namespace
