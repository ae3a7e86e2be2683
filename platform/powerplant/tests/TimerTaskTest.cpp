// Timer tasks on the current event loop, in virtual time.
#include <gtest/gtest.h>

#include <vector>

#include "CFRunLoop.h"
#include "CarbonEvents.h"
#include "LTimerTask.h"
#include "PlatformClock.h"

namespace {

// Runs repeating timer tasks under a VirtualTimeScope and checks when they call back. Each test
// binds a Counter and its Fire method to a task, installs it and runs the loop for a set time.
// Fire logs the tick of each call.
struct Counter {
    void Fire(LTimerTask* task) {
        ticks.push_back(TickCount());
        data = task->GetUserData();
    }
    std::vector<UInt32> ticks;
    void* data = nullptr;
};

TEST(TimerTask, CallsItsObjectEveryIntervalUntilRemoved) {
    platform::VirtualTimeScope virtualTime;
    Counter counter;
    TTimerTask<Counter> task(&counter, &Counter::Fire);
    task.SetUserData(&counter);
    ASSERT_EQ(task.Install(GetCurrentEventLoop(), 0, 0.5), noErr);
    EXPECT_TRUE(task.IsInstalled());
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 1.2, false);
    // At 60 ticks a second, calls at 0, 0.5 and 1.0 s log 0, 30 and 60; the next is due at 1.5 s,
    // past this 1.2 s run.
    EXPECT_EQ(counter.ticks, (std::vector<UInt32>{0, 30, 60}));
    EXPECT_EQ(counter.data, &counter);
    task.Remove();
    EXPECT_FALSE(task.IsInstalled());
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 1.0, false);
    EXPECT_EQ(counter.ticks.size(), 3u);
}

TEST(TimerTask, DestroyedTaskIsNeverCalled) {
    platform::VirtualTimeScope virtualTime;
    Counter counter;
    {
        TTimerTask<Counter> task(&counter, &Counter::Fire);
        task.Install(GetCurrentEventLoop(), 0.1, 0.1);
    }
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.5, false);
    EXPECT_TRUE(counter.ticks.empty());
}

}  // namespace
