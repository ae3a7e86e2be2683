/*
 * Checks that TickCount follows the platform clock and that WaitNextEvent also turns the run loop,
 * handling posted work and due timers while it waits. Dispatcher puts a source into the current
 * thread's loop and Alarm puts in a timer; each enters the loop in its constructor and leaves it
 * in its destructor, so both must live on one thread. A VirtualTimeScope, opened before these
 * helpers are made, lets waiting move the clock without real delay. The last test runs in real
 * time instead.
 */
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "CFRunLoop.h"
#include "Carbon.h"
#include "PlatformClock.h"
#include "TarnRunLoopPost.h"

namespace {

// A post source on the current thread's loop, standing in for the FireWire callback dispatcher.
class Dispatcher {
public:
    // The create call gives this object a reference of its own, which the destructor gives back;
    // adding the source to the loop doesn't hand that reference over.
    Dispatcher() : m_source(TarnRunLoopPostSourceCreate()) {
        CFRunLoopAddSource(CFRunLoopGetCurrent(), m_source, kCFRunLoopDefaultMode);
    }
    ~Dispatcher() {
        // Looks up the current loop afresh, so destruction on another thread would leave the
        // source in the loop it was added to.
        CFRunLoopRemoveSource(CFRunLoopGetCurrent(), m_source, kCFRunLoopDefaultMode);
        CFRelease(m_source);
    }
    // A copy would hold the same reference and release it a second time.
    Dispatcher(const Dispatcher&) = delete;
    Dispatcher& operator=(const Dispatcher&) = delete;
    void post(std::function<void()> work) const { TarnRunLoopSourcePost(m_source, std::move(work)); }

private:
    CFRunLoopSourceRef m_source;
};

// A one-shot timer on the current loop whose callout runs a function.
class Alarm {
public:
    Alarm(double afterSeconds, std::function<void()> onFire) : m_onFire(std::move(onFire)) {
        // The zeroed context has no retain or release callbacks, so the timer holds a bare pointer
        // to this object. The Alarm must therefore stay at its address, which is why it can't be
        // copied.
        CFRunLoopTimerContext context{};
        context.info = this;
        // An interval of 0 makes the timer fire once.
        m_timer = CFRunLoopTimerCreate(kCFAllocatorDefault, CFAbsoluteTimeGetCurrent() + afterSeconds, 0, 0, 0,
                                       [](CFRunLoopTimerRef, void* info) { static_cast<Alarm*>(info)->m_onFire(); },
                                       &context);
        CFRunLoopAddTimer(CFRunLoopGetCurrent(), m_timer, kCFRunLoopDefaultMode);
    }
    ~Alarm() {
        // Takes the timer out of the loop before m_onFire is destroyed, so that no later turn of
        // the loop calls into a dead object.
        CFRunLoopTimerInvalidate(m_timer);
        CFRelease(m_timer);
    }
    Alarm(const Alarm&) = delete;
    Alarm& operator=(const Alarm&) = delete;

private:
    std::function<void()> m_onFire;
    CFRunLoopTimerRef m_timer = nullptr;
};

// Joins before it returns, so a body may capture the caller's locals by reference.
void onNewThread(const std::function<void()>& body) { std::thread(body).join(); }

}  // namespace

TEST(TickCount, CountsSixtiethsOfASecondOfTheClock) {
    struct Case {
        std::uint64_t us;
        UInt32 ticks;
    };
    // Part ticks are dropped: 16'666 us * 60 / 1'000'000 is 0.99996, hence 0, while 16'667 us
    // gives 1.00002, hence 1. The last case lands just under 2^32 + 1 ticks, which leaves 0 in 32
    // bits.
    const Case cases[] = {
        {0, 0},
        {16'666, 0},
        {16'667, 1},
        {1'000'000, 60},
        {600'000'000, 36'000},
        {(std::uint64_t{1} << 32) * 1'000'000 / 60 + 16'667, 0},  // wraps after 2^32 ticks
    };
    for (const Case& c : cases) {
        platform::VirtualTimeScope virtualTime;
        platform::Clock::advanceUs(c.us);
        EXPECT_EQ(TickCount(), c.ticks) << c.us << " us";
    }
}

TEST(WaitNextEvent, RunsPostedWorkAndReturnsANullEventAtOnce) {
    platform::VirtualTimeScope virtualTime;
    platform::Clock::advanceUs(2'000'000);
    Dispatcher dispatcher;
    std::vector<std::string> ran;
    dispatcher.post([&] { ran.push_back("completion"); });
    dispatcher.post([&] { ran.push_back("notification"); });

    // Filled with stale values so that the checks below show the call overwrites the record even
    // when it has no event to report.
    EventRecord event{};
    event.what = 3;
    event.message = 0xDEADBEEF;
    EXPECT_FALSE(WaitNextEvent(everyEvent, &event, 30, nullptr));
    EXPECT_EQ(ran, (std::vector<std::string>{"completion", "notification"}));
    EXPECT_EQ(TickCount(), 120u) << "handling work ends the wait";
    EXPECT_EQ(event.what, nullEvent);
    EXPECT_EQ(event.message, 0u);
    EXPECT_EQ(event.when, 120u);
}

// A sleep of 0 still costs one tick in virtual time; otherwise a loop that polls without sleep
// would never see the clock move.
TEST(WaitNextEvent, AnIdleCallLastsItsSleepAndAtLeastOneTickInVirtualTime) {
    struct Case {
        UInt32 sleepTicks;
        std::uint64_t startUs;
        UInt32 expectedTicks;
    };
    const Case cases[] = {
        {0, 0, 1},
        {1, 0, 1},
        {30, 0, 30},
        {600, 0, 600},
        {30, 10'000, 30},  // started inside a tick: the count still moves on by the sleep
    };
    for (const bool loopHoldsASource : {true, false}) {
        for (const Case& c : cases) {
            // Run loops belong to threads, so a new thread gives each case a loop that holds
            // nothing from earlier cases or tests.
            onNewThread([&] {
                platform::VirtualTimeScope virtualTime;
                platform::Clock::advanceUs(c.startUs);
                std::unique_ptr<Dispatcher> dispatcher;
                if (loopHoldsASource) dispatcher = std::make_unique<Dispatcher>();
                const UInt32 start = TickCount();
                EXPECT_FALSE(WaitNextEvent(everyEvent, nullptr, c.sleepTicks, nullptr));
                EXPECT_EQ(TickCount() - start, c.expectedTicks)
                    << "sleep " << c.sleepTicks << (loopHoldsASource ? ", a source in the loop" : ", empty loop");
            });
        }
    }
}

// 0.25 s is 15 ticks. Unlike posted work, the firing timer doesn't end the wait, which runs on to
// tick 60.
TEST(WaitNextEvent, TimersFireDuringTheSleep) {
    platform::VirtualTimeScope virtualTime;
    Dispatcher dispatcher;
    std::vector<UInt32> firedAt;
    Alarm alarm(0.25, [&] { firedAt.push_back(TickCount()); });
    WaitNextEvent(everyEvent, nullptr, 60, nullptr);
    EXPECT_EQ(firedAt, (std::vector<UInt32>{15}));
    EXPECT_EQ(TickCount(), 60u);
}

// The pump of a command whose cancel failed: no sleep, until the completion comes or 600 ticks have passed.
TEST(WaitNextEvent, PumpingWithoutSleepEndsAtTheCompletionOrAfter600Ticks) {
    struct Case {
        double completionAfter;  // seconds; negative: never
        bool completed;
        UInt32 ticks;
    };
    const Case cases[] = {
        {2, true, 120},
        {-1, false, 600},
    };
    for (const Case& c : cases) {
        const auto wallStart = std::chrono::steady_clock::now();
        platform::VirtualTimeScope virtualTime;
        Dispatcher dispatcher;
        bool pending = true;
        std::unique_ptr<Alarm> kernel;
        if (c.completionAfter >= 0) {
            // The timer only posts; the work itself runs from the dispatcher's source, as a
            // completion would. Due after 2 s, it clears pending at tick 120.
            kernel = std::make_unique<Alarm>(c.completionAfter, [&] { dispatcher.post([&] { pending = false; }); });
        }
        const UInt32 start = TickCount();
        while (pending && TickCount() - start <= 599) WaitNextEvent(everyEvent, nullptr, 0, nullptr);

        EXPECT_EQ(!pending, c.completed);
        EXPECT_EQ(TickCount() - start, c.ticks);
        // Up to 600 ticks, ten seconds of virtual time, must pass in under one real second.
        EXPECT_LT(std::chrono::steady_clock::now() - wallStart, std::chrono::seconds(1));
    }
}

// On the real clock a sleep of 0 doesn't wait for a tick: the first call runs the posted work, the
// second finds nothing, and both return promptly.
TEST(WaitNextEvent, WithoutSleepInRealTimeOnlyHandlesWhatIsPending) {
    ASSERT_FALSE(platform::Clock::isVirtual());
    Dispatcher dispatcher;
    int ran = 0;
    dispatcher.post([&] { ++ran; });
    const auto wallStart = std::chrono::steady_clock::now();
    WaitNextEvent(everyEvent, nullptr, 0, nullptr);
    WaitNextEvent(everyEvent, nullptr, 0, nullptr);
    EXPECT_EQ(ran, 1);
    EXPECT_LT(std::chrono::steady_clock::now() - wallStart, std::chrono::milliseconds(500));
}
