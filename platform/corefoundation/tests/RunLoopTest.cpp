/*
 * Exercises the run loop through its public calls: posted work, version-0 sources, timers, run
 * results, threads, modes and clock followers. Most tests open a virtual time scope first, so that
 * a run given hundreds of seconds ends without sleeping and firing times can be compared as exact
 * numbers from zero. Work is then queued, signalled or scheduled on the current thread's loop, the
 * loop is run for a set time, and both the run's result and the recorded effects are checked.
 * Tests share the calling thread's loop, so what a test adds must be gone again before it ends.
 */
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "CFRunLoop.h"
#include "CFString.h"
#include "PlatformClock.h"
#include "TarnRunLoopClock.h"
#include "TarnRunLoopPost.h"

namespace {

using Log = std::vector<std::string>;

// Reads the clock that the loop's timers go by, so it moves with virtual time. Tests that need
// real elapsed time use steady_clock instead.
double now() { return CFAbsoluteTimeGetCurrent(); }

// A post source added to the current thread's loop for the life of the object.
class AddedPostSource {
public:
    // The loop is remembered here so that the destructor takes the source off the same loop it was
    // added to. While the object lives, the source also keeps the loop from being empty, which
    // lets a run last its full time instead of finishing at once.
    AddedPostSource() : m_loop(CFRunLoopGetCurrent()), m_source(TarnRunLoopPostSourceCreate()) {
        CFRunLoopAddSource(m_loop, m_source, kCFRunLoopDefaultMode);
    }
    // Removal comes before the release, so the loop is left without this source for the next test
    // on the same thread.
    ~AddedPostSource() {
        CFRunLoopRemoveSource(m_loop, m_source, kCFRunLoopDefaultMode);
        CFRelease(m_source);
    }
    // A copy would remove and release the same source a second time.
    AddedPostSource(const AddedPostSource&) = delete;
    AddedPostSource& operator=(const AddedPostSource&) = delete;
    CFRunLoopSourceRef get() const { return m_source; }
    // May be called from any thread; the work runs on the thread whose loop holds the source.
    void post(std::function<void()> work) const { TarnRunLoopSourcePost(m_source, std::move(work)); }

private:
    CFRunLoopRef m_loop;
    CFRunLoopSourceRef m_source;
};

// A version-0 source that counts what is done to it.
struct CountingSource {
    int performs = 0;
    int schedules = 0;
    int cancels = 0;
    int retains = 0;
    int releases = 0;
    // The loop passed to the latest schedule or cancel callback, so a test can check that the
    // right one was reported.
    CFRunLoopRef lastLoop = nullptr;
    // Optional. When several sources share one log, the names in it show the order in which they
    // were performed.
    Log* log = nullptr;
    std::string name;

    // Makes a source whose callbacks count into this object. The context carries a bare pointer to
    // it, so the object must stay in place and outlive the source. The caller owns the returned
    // reference and has to release it.
    CFRunLoopSourceRef create(CFIndex order = 0) {
        CFRunLoopSourceContext context{};
        context.info = this;
        // The retain and release callbacks only count, since the object's lifetime belongs to the
        // test. Equal counts at the end show that the source let go of its info pointer.
        context.retain = [](const void* info) {
            ++static_cast<CountingSource*>(const_cast<void*>(info))->retains;
            // The source keeps the pointer returned here as its info, so it has to be the same
            // object for the later callbacks to find it.
            return info;
        };
        context.release = [](const void* info) { ++static_cast<CountingSource*>(const_cast<void*>(info))->releases; };
        context.schedule = [](void* info, CFRunLoopRef rl, CFRunLoopMode) {
            auto* self = static_cast<CountingSource*>(info);
            ++self->schedules;
            self->lastLoop = rl;
        };
        context.cancel = [](void* info, CFRunLoopRef rl, CFRunLoopMode) {
            auto* self = static_cast<CountingSource*>(info);
            ++self->cancels;
            self->lastLoop = rl;
        };
        context.perform = [](void* info) {
            auto* self = static_cast<CountingSource*>(info);
            ++self->performs;
            if (self->log != nullptr) self->log->push_back(self->name);
        };
        return CFRunLoopSourceCreate(kCFAllocatorDefault, order, &context);
    }
};

// A timer whose callout runs a function.
class FunctionTimer {
public:
    // The fire date is an absolute time on the loop's clock, hence the now() + n in the callers.
    // An interval of 0 makes a one-shot timer. The timer is not on a loop until it is added.
    FunctionTimer(CFAbsoluteTime fireDate, CFTimeInterval interval, std::function<void(CFRunLoopTimerRef)> onFire)
        : m_onFire(std::move(onFire)) {
        CFRunLoopTimerContext context{};
        context.info = this;
        // Created last, when m_onFire is already in place, because the callout reaches the
        // function through the this pointer stored in the context.
        m_timer = CFRunLoopTimerCreate(kCFAllocatorDefault, fireDate, interval, 0, 0, fire, &context);
    }
    // Invalidating first takes the timer off whichever loop and mode still holds it. A release
    // alone would leave the loop's own reference, and a later firing would call into a destroyed
    // object.
    ~FunctionTimer() {
        CFRunLoopTimerInvalidate(m_timer);
        CFRelease(m_timer);
    }
    // The timer's context points at this very object, so a copy would be called through the wrong
    // address and would release the timer twice.
    FunctionTimer(const FunctionTimer&) = delete;
    FunctionTimer& operator=(const FunctionTimer&) = delete;
    CFRunLoopTimerRef get() const { return m_timer; }
    void addToCurrentLoop() const { CFRunLoopAddTimer(CFRunLoopGetCurrent(), m_timer, kCFRunLoopDefaultMode); }

private:
    // Plain function that the C interface can call; it turns the info pointer back into the object
    // and passes the timer on, so that a callout can invalidate its own timer.
    static void fire(CFRunLoopTimerRef timer, void* info) { static_cast<FunctionTimer*>(info)->m_onFire(timer); }
    std::function<void(CFRunLoopTimerRef)> m_onFire;
    CFRunLoopTimerRef m_timer = nullptr;
};

// Runs the body on a fresh thread, whose loop starts empty.
void onNewThread(const std::function<void()>& body) { std::thread(body).join(); }

}  // namespace

// ---- Posted work -------------------------------------------------------------------------------------------

TEST(RunLoopPost, WorkPostedFromAnotherThreadRunsOnlyWhenTheOwningLoopRunsAndOnItsThread) {
    // Three items are posted from a second thread, which then runs its own loop. The items must
    // stay queued through that run and come out, in posting order, when the thread that owns the
    // source runs its loop.
    platform::VirtualTimeScope virtualTime;
    AddedPostSource source;
    std::mutex mutex;
    std::vector<std::pair<int, std::thread::id>> ran;
    SInt32 posterRun = 0;

    std::thread poster([&] {
        for (int i = 0; i < 3; ++i) {
            // The index is captured by value, as the loop variable is long gone when the work
            // runs.
            source.post([&, i] {
                std::lock_guard lock(mutex);
                ran.emplace_back(i, std::this_thread::get_id());
            });
        }
        // Running the poster's own loop does not run work held by another thread's loop.
        AddedPostSource own;
        // The poster's own source makes this result meaningful: with an empty loop the run would
        // report finished rather than timed out.
        posterRun = CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, false);
    });
    // After the join the three posts are known to be queued, and an empty list proves that they
    // were not run on the poster.
    poster.join();
    EXPECT_EQ(posterRun, kCFRunLoopRunTimedOut);
    EXPECT_TRUE(ran.empty());

    // The run is told to return after a handled source, yet all three items have run when it does:
    // one pass takes the whole queue, not one item.
    EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, true), kCFRunLoopRunHandledSource);
    const auto self = std::this_thread::get_id();
    EXPECT_EQ(ran, (std::vector<std::pair<int, std::thread::id>>{{0, self}, {1, self}, {2, self}}));
}

// Work posted from inside running work belongs to the next pass. Without that rule, an item that
// keeps posting itself would hold a single pass forever.
TEST(RunLoopPost, WorkPostedByWorkRunsInTheNextPassAfterWhatWasAlreadyQueued) {
    platform::VirtualTimeScope virtualTime;
    AddedPostSource source;
    Log log;
    source.post([&] { log.push_back("a"); });
    source.post([&] {
        log.push_back("b");
        source.post([&] { log.push_back("late"); });
    });
    source.post([&] { log.push_back("c"); });

    // With zero seconds the run makes one pass, so a, b and c are logged while "late", queued
    // during b, is still waiting.
    EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, false), kCFRunLoopRunTimedOut);
    EXPECT_EQ(log, (Log{"a", "b", "c"}));
    // The second run needs no new post: the item queued during the first pass left the source
    // ready to be handled.
    EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, true), kCFRunLoopRunHandledSource);
    EXPECT_EQ(log, (Log{"a", "b", "c", "late"}));
    EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, true), kCFRunLoopRunTimedOut) << "nothing is left";
}

// The first item runs the loop again while the second and third are still queued behind it. The
// inner run must pick those up, in order, although the outer pass has already begun on the queue.
TEST(RunLoopPost, WorkThatRunsTheLoopAgainKeepsPostingOrder) {
    platform::VirtualTimeScope virtualTime;
    AddedPostSource source;
    Log log;
    source.post([&] {
        log.push_back("outer begins");
        // This inner run handles "second" and "third" before it returns, which is why "outer ends"
        // is the last entry in the log.
        EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, false), kCFRunLoopRunTimedOut);
        log.push_back("outer ends");
    });
    source.post([&] { log.push_back("second"); });
    source.post([&] { log.push_back("third"); });

    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, false);
    EXPECT_EQ(log, (Log{"outer begins", "second", "third", "outer ends"}));
    // The outer pass must not repeat the items that the inner run has taken, and must leave no
    // stale signal behind.
    EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, true), kCFRunLoopRunTimedOut) << "nothing is left";
}

// An exception from an item passes out through the run to its caller. The item that threw is used
// up, and those behind it stay queued.
TEST(RunLoopPost, WorkLeftBehindByAThrowingItemRunsInTheNextRun) {
    platform::VirtualTimeScope virtualTime;
    AddedPostSource source;
    Log log;
    source.post([] { throw ETarnCode{1002}; });
    source.post([&] { log.push_back("after the throw"); });

    EXPECT_THROW(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, false), ETarnCode);
    EXPECT_TRUE(log.empty());
    // Nothing is posted or signalled between the two runs, so the remaining item has to be handled
    // on the strength of the first posts alone.
    EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, true), kCFRunLoopRunHandledSource);
    EXPECT_EQ(log, (Log{"after the throw"}));
}

TEST(RunLoopPost, RemovingTheSourceDropsQueuedWorkAndLaterWorkWaitsForItsReturn) {
    platform::VirtualTimeScope virtualTime;
    // A second source keeps the loop from being empty while the tested source is away, so the runs
    // below last until their time is up.
    AddedPostSource keepLoopBusy;
    CFRunLoopRef loop = CFRunLoopGetCurrent();
    CFRunLoopSourceRef source = TarnRunLoopPostSourceCreate();
    CFRunLoopAddSource(loop, source, kCFRunLoopDefaultMode);
    Log log;
    // A probe for the lifetime of queued work. Its count is 2 while a queued function holds a copy
    // and falls back to 1 once that function is destroyed.
    auto captured = std::make_shared<int>(0);

    TarnRunLoopSourcePost(source, [&, captured] { log.push_back("queued before removal"); });
    CFRunLoopRemoveSource(loop, source, kCFRunLoopDefaultMode);
    EXPECT_EQ(captured.use_count(), 1) << "the dropped work still holds what it captured";

    // Removal is not the end of the source: work posted now is kept until the source is on a loop
    // again, unlike the work that was queued at the moment of removal.
    TarnRunLoopSourcePost(source, [&] { log.push_back("posted while removed"); });
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, false);
    EXPECT_TRUE(log.empty());

    // Adding the source again is enough to get the waiting item run in the next pass; no further
    // post or signal is needed.
    CFRunLoopAddSource(loop, source, kCFRunLoopDefaultMode);
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, false);
    EXPECT_EQ(log, (Log{"posted while removed"}));

    CFRunLoopRemoveSource(loop, source, kCFRunLoopDefaultMode);
    CFRelease(source);
}

// Unlike removal, invalidation is final: what was queued is dropped, later posts are discarded at
// once, and the source cannot be added again.
TEST(RunLoopPost, InvalidatingTheSourceDropsQueuedAndLaterWork) {
    platform::VirtualTimeScope virtualTime;
    AddedPostSource keepLoopBusy;
    CFRunLoopRef loop = CFRunLoopGetCurrent();
    CFRunLoopSourceRef source = TarnRunLoopPostSourceCreate();
    CFRunLoopAddSource(loop, source, kCFRunLoopDefaultMode);
    Log log;
    auto captured = std::make_shared<int>(0);

    TarnRunLoopSourcePost(source, [&] { log.push_back("queued"); });
    CFRunLoopSourceInvalidate(source);
    TarnRunLoopSourcePost(source, [&, captured] { log.push_back("posted after"); });
    // Back to 1 straight after the post, so the function was destroyed instead of being stored in
    // a source that can no longer run it.
    EXPECT_EQ(captured.use_count(), 1);
    EXPECT_FALSE(CFRunLoopContainsSource(loop, source, kCFRunLoopDefaultMode));

    CFRunLoopAddSource(loop, source, kCFRunLoopDefaultMode);  // refused: the source is invalid
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, false);
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(CFRunLoopContainsSource(loop, source, kCFRunLoopDefaultMode));
    CFRelease(source);
}

// A post does not need a loop. The item waits in the source, and adding the source makes the loop
// see that there is work, so the first run handles it.
TEST(RunLoopPost, WorkPostedBeforeTheSourceIsAddedRunsOnceItIs) {
    platform::VirtualTimeScope virtualTime;
    CFRunLoopSourceRef source = TarnRunLoopPostSourceCreate();
    Log log;
    TarnRunLoopSourcePost(source, [&] { log.push_back("early"); });
    CFRunLoopAddSource(CFRunLoopGetCurrent(), source, kCFRunLoopDefaultMode);
    EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, true), kCFRunLoopRunHandledSource);
    EXPECT_EQ(log, (Log{"early"}));
    CFRunLoopRemoveSource(CFRunLoopGetCurrent(), source, kCFRunLoopDefaultMode);
    CFRelease(source);
}

// ---- Version-0 sources --------------------------------------------------------------------------------------

TEST(RunLoopSource, PerformRunsOnceAfterSignalsAndScheduleAndCancelSeeTheLoop) {
    platform::VirtualTimeScope virtualTime;
    CFRunLoopRef loop = CFRunLoopGetCurrent();
    CountingSource counts;
    CFRunLoopSourceRef source = counts.create();
    // Creating the source retains the info pointer once; the matching release is checked at the
    // very end, after the last reference is gone.
    EXPECT_EQ(counts.retains, 1);

    CFRunLoopAddSource(loop, source, kCFRunLoopDefaultMode);
    EXPECT_EQ(counts.schedules, 1);
    EXPECT_EQ(counts.lastLoop, loop);
    EXPECT_TRUE(CFRunLoopContainsSource(loop, source, kCFRunLoopDefaultMode));

    // The source alone keeps the loop from finishing, but an unsignalled source is not performed
    // and does not count as handled.
    EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, true), kCFRunLoopRunTimedOut);
    EXPECT_EQ(counts.performs, 0) << "not signalled";

    // Two signals before a run merge into one perform, since a signal is a mark on the source and
    // not a queued item. The join makes sure that both are set before the loop runs.
    std::thread([source] {
        CFRunLoopSourceSignal(source);
        CFRunLoopSourceSignal(source);
    }).join();
    EXPECT_EQ(counts.performs, 0) << "the loop has not run";
    EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, true), kCFRunLoopRunHandledSource);
    EXPECT_EQ(counts.performs, 1);
    // The perform has cleared the mark, so a further run finds nothing to do.
    EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, true), kCFRunLoopRunTimedOut);
    EXPECT_EQ(counts.performs, 1);

    CFRunLoopRemoveSource(loop, source, kCFRunLoopDefaultMode);
    EXPECT_EQ(counts.cancels, 1);
    EXPECT_FALSE(CFRunLoopContainsSource(loop, source, kCFRunLoopDefaultMode));
    CFRelease(source);
    // The loop gave up its reference on removal, so this is the last one and it releases the info
    // pointer.
    EXPECT_EQ(counts.releases, 1);
}

TEST(RunLoopSource, InvalidateCancelsInEveryLoopAndSignalsNoLonger) {
    platform::VirtualTimeScope virtualTime;
    CFRunLoopRef loop = CFRunLoopGetCurrent();
    CountingSource counts;
    CFRunLoopSourceRef source = counts.create();
    CFRunLoopAddSource(loop, source, kCFRunLoopDefaultMode);
    CFRunLoopAddSource(loop, source, kCFRunLoopDefaultMode);  // once only
    // Signalled while still valid, to show that invalidation also discards a signal that is
    // already pending.
    CFRunLoopSourceSignal(source);

    CFRunLoopSourceInvalidate(source);
    EXPECT_FALSE(CFRunLoopSourceIsValid(source));
    // One cancel for two adds: the second add of the same source in the same mode did not schedule
    // it again.
    EXPECT_EQ(counts.cancels, 1);
    EXPECT_FALSE(CFRunLoopContainsSource(loop, source, kCFRunLoopDefaultMode));
    CFRunLoopSourceSignal(source);
    // Finished, not timed out: invalidation took the source off the loop and left it empty.
    EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, true), kCFRunLoopRunFinished);
    EXPECT_EQ(counts.performs, 0);
    // The creator's reference is the one left, so the loop has given its own back.
    EXPECT_EQ(CFGetRetainCount(source), 1);
    CFRelease(source);
}

TEST(RunLoopSource, SignalledSourcesRunByOrderThenInTheOrderAdded) {
    platform::VirtualTimeScope virtualTime;
    CFRunLoopRef loop = CFRunLoopGetCurrent();
    Log log;
    // Added first but with the highest order value, so it must come last: a lower order runs
    // earlier, and the order of adding decides between equals.
    CountingSource late{.log = &log, .name = "order 5"};
    CountingSource first{.log = &log, .name = "order 0, added first"};
    CountingSource second{.log = &log, .name = "order 0, added second"};
    CFRunLoopSourceRef sources[] = {late.create(5), first.create(0), second.create(0)};
    for (CFRunLoopSourceRef s : sources) CFRunLoopAddSource(loop, s, kCFRunLoopDefaultMode);
    // Signalled in the reverse of the order added, so that the expected log cannot come from the
    // order of the signals.
    for (int i = 2; i >= 0; --i) CFRunLoopSourceSignal(sources[i]);

    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, false);
    EXPECT_EQ(log, (Log{"order 0, added first", "order 0, added second", "order 5"}));
    for (CFRunLoopSourceRef s : sources) {
        CFRunLoopRemoveSource(loop, s, kCFRunLoopDefaultMode);
        CFRelease(s);
    }
}

// The callback gives up both the loop's reference and the creator's while it is still running. The
// pass has to hold the source itself until the callback returns.
TEST(RunLoopSource, PerformMayRemoveAndReleaseItsOwnSource) {
    platform::VirtualTimeScope virtualTime;
    struct Self {
        CFRunLoopSourceRef source = nullptr;
        int performs = 0;
    } self;
    CFRunLoopSourceContext context{};
    context.info = &self;
    context.perform = [](void* info) {
        auto* s = static_cast<Self*>(info);
        ++s->performs;
        CFRunLoopRemoveSource(CFRunLoopGetCurrent(), s->source, kCFRunLoopDefaultMode);
        CFRelease(s->source);  // the last reference outside the running pass
    };
    self.source = CFRunLoopSourceCreate(kCFAllocatorDefault, 0, &context);
    CFRunLoopAddSource(CFRunLoopGetCurrent(), self.source, kCFRunLoopDefaultMode);
    CFRunLoopSourceSignal(self.source);

    EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, true), kCFRunLoopRunHandledSource);
    EXPECT_EQ(self.performs, 1);
    // The source removed itself, so nothing is left to keep this second run going.
    EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, true), kCFRunLoopRunFinished);
}

// ---- Results of a run ---------------------------------------------------------------------------------------

TEST(RunLoopRun, EachWayARunEndsGivesItsResultAndTakesItsTime) {
    platform::VirtualTimeScope virtualTime;
    struct Case {
        const char* what;
        bool addSource;
        // May be null. When it is set, addSource must be true as well, because the function is
        // handed the source by reference.
        std::function<void(const AddedPostSource&)> prepare;
        double seconds;
        bool returnAfterSourceHandled;
        SInt32 expected;
        double expectedSeconds;  // virtual time taken by the run
    };
    const Case cases[] = {
        {"empty loop", false, nullptr, 10, false, kCFRunLoopRunFinished, 0},
        {"nothing pending, no time", true, nullptr, 0, false, kCFRunLoopRunTimedOut, 0},
        {"nothing pending, 10 s", true, nullptr, 10, false, kCFRunLoopRunTimedOut, 10},
        {"work, return after it", true, [](const AddedPostSource& s) { s.post([] {}); }, 10, true,
         kCFRunLoopRunHandledSource, 0},
        {"work, run the full time", true, [](const AddedPostSource& s) { s.post([] {}); }, 10, false,
         kCFRunLoopRunTimedOut, 10},
        {"work stops the loop", true,
         [](const AddedPostSource& s) { s.post([] { CFRunLoopStop(CFRunLoopGetCurrent()); }); }, 10, false,
         kCFRunLoopRunStopped, 0},
        {"stopped before the run", true, [](const AddedPostSource&) { CFRunLoopStop(CFRunLoopGetCurrent()); }, 10,
         false, kCFRunLoopRunStopped, 0},
    };
    // A fresh thread for each case means a fresh loop, so neither a source nor a pending stop
    // carries over to the next case.
    for (const Case& c : cases) {
        onNewThread([&c] {
            std::unique_ptr<AddedPostSource> source;
            if (c.addSource) source = std::make_unique<AddedPostSource>();
            if (c.prepare) c.prepare(*source);
            // The clock is shared by the cases and moves on with them, so the time taken is
            // measured as a difference. It is read after the preparation, just before the run.
            const double start = now();
            EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, c.seconds, c.returnAfterSourceHandled), c.expected)
                << c.what;
            EXPECT_DOUBLE_EQ(now() - start, c.expectedSeconds) << c.what;
        });
    }
}

// Covers the two ways out of a run without a time limit: a stop request from a callout, and a loop
// that has become empty.
TEST(RunLoopRun, CFRunLoopRunReturnsWhenStoppedOrWhenNothingIsLeft) {
    platform::VirtualTimeScope virtualTime;
    int fires = 0;
    FunctionTimer repeating(now() + 1, 1, [&](CFRunLoopTimerRef) {
        // Firings come at 1, 2 and 3 s. The third asks for the stop, so the clock stands at 3 when
        // the run returns.
        if (++fires == 3) CFRunLoopStop(CFRunLoopGetCurrent());
    });
    repeating.addToCurrentLoop();
    CFRunLoopRun();
    EXPECT_EQ(fires, 3);
    EXPECT_DOUBLE_EQ(now(), 3);
    // Needed before the second half: a repeating timer left on the loop would keep it from
    // becoming empty, and the next run would not return.
    CFRunLoopTimerInvalidate(repeating.get());

    bool fired = false;
    // Set at 3 s for 2 s later, so it fires at 5. Being one-shot it then leaves the loop, which
    // ends the run.
    FunctionTimer once(now() + 2, 0, [&](CFRunLoopTimerRef) { fired = true; });
    once.addToCurrentLoop();
    CFRunLoopRun();
    EXPECT_TRUE(fired);
    EXPECT_DOUBLE_EQ(now(), 5);
}

// ---- Timers -------------------------------------------------------------------------------------------------

TEST(RunLoopTimer, OneShotFiresAfterItsIntervalInVirtualTimeWithoutSleeping) {
    // Taken from the real clock, to show at the end that 900 virtual seconds passed in under one
    // real second.
    const auto wallStart = std::chrono::steady_clock::now();
    platform::VirtualTimeScope virtualTime;
    // Without this source the loop would be empty after the firing at 600 s and the run would end
    // there, as the next test shows.
    AddedPostSource keepLoopBusy;
    std::vector<double> firedAt;
    FunctionTimer timer(now() + 600, 0, [&](CFRunLoopTimerRef) { firedAt.push_back(now()); });
    timer.addToCurrentLoop();

    EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 900, false), kCFRunLoopRunTimedOut);
    EXPECT_EQ(firedAt, (std::vector<double>{600}));
    EXPECT_DOUBLE_EQ(now(), 900);
    EXPECT_FALSE(CFRunLoopTimerIsValid(timer.get())) << "a one-shot timer is done after it fired";
    EXPECT_LT(std::chrono::steady_clock::now() - wallStart, std::chrono::seconds(1));
}

// The run may last 900 s but ends at 600, when the fired timer leaves the loop empty. A finished
// result therefore does not mean that no time has passed.
TEST(RunLoopTimer, ALoopHoldingOnlyAOneShotTimerFinishesWhenItHasFired) {
    platform::VirtualTimeScope virtualTime;
    int fires = 0;
    FunctionTimer timer(now() + 600, 0, [&](CFRunLoopTimerRef) { ++fires; });
    timer.addToCurrentLoop();
    EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 900, false), kCFRunLoopRunFinished);
    EXPECT_EQ(fires, 1);
    EXPECT_DOUBLE_EQ(now(), 600);
}

// The 0.1 s row is the delicate one: its 600th firing is due right at the end of the 60 s run, so
// a small rounding drift in the fire dates could lose it.
TEST(RunLoopTimer, RepeatingTimerFiresOncePerIntervalOverARun) {
    struct Case {
        double firstAfter;
        double interval;
        double run;
        int expectedFires;
    };
    const Case cases[] = {
        {1, 1, 10.5, 10},    // at 1, 2, ... 10
        {0, 0.25, 1, 5},     // at 0, 0.25, 0.5, 0.75 and 1: a timer due at the end of the run still fires
        {5, 1, 4, 0},        // the run ends before the first firing
        {0.1, 0.1, 60, 600},
    };
    for (const Case& c : cases) {
        platform::VirtualTimeScope virtualTime;
        AddedPostSource keepLoopBusy;
        int fires = 0;
        FunctionTimer timer(now() + c.firstAfter, c.interval, [&](CFRunLoopTimerRef) { ++fires; });
        timer.addToCurrentLoop();
        EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, c.run, false), kCFRunLoopRunTimedOut);
        EXPECT_EQ(fires, c.expectedFires) << "first after " << c.firstAfter << " s, every " << c.interval << " s";
        // Unlike a one-shot timer, a repeating one stays valid after firing and also when a run
        // ends before its first firing.
        EXPECT_TRUE(CFRunLoopTimerIsValid(timer.get()));
    }
}

// Missed firings are not made up for one by one, and a late firing does not shift the later ones:
// they stay on the grid set by the first fire date and the interval.
TEST(RunLoopTimer, RepeatingTimerThatFellBehindFiresOnceAndKeepsItsCadence) {
    platform::VirtualTimeScope virtualTime;
    AddedPostSource keepLoopBusy;
    std::vector<double> firedAt;
    FunctionTimer timer(1, 1, [&](CFRunLoopTimerRef) { firedAt.push_back(now()); });
    timer.addToCurrentLoop();

    platform::Clock::advanceUs(5'500'000);  // the loop did not run for 5.5 s
    // Due since 1 s and now at 5.5 s, the timer fires once in this run instead of five times.
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, false);
    // This run goes from 5.5 to 6.5 s. The next firing is at 6, on the original grid, and not at
    // 6.5, one interval after the late one.
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 1, false);
    EXPECT_EQ(firedAt, (std::vector<double>{5.5, 6}));
}

// Three timers share one counter, and a single firing is expected in 10 s: that of the timer that
// invalidates itself in its first callout.
TEST(RunLoopTimer, RemovedOrInvalidatedTimersDoNotFire) {
    platform::VirtualTimeScope virtualTime;
    AddedPostSource keepLoopBusy;
    int fires = 0;
    FunctionTimer removed(1, 0, [&](CFRunLoopTimerRef) { ++fires; });
    FunctionTimer invalidated(1, 1, [&](CFRunLoopTimerRef) { ++fires; });
    FunctionTimer invalidatesItself(1, 1, [&](CFRunLoopTimerRef t) {
        ++fires;
        CFRunLoopTimerInvalidate(t);
    });
    removed.addToCurrentLoop();
    invalidated.addToCurrentLoop();
    invalidatesItself.addToCurrentLoop();
    CFRunLoopRemoveTimer(CFRunLoopGetCurrent(), removed.get(), kCFRunLoopDefaultMode);
    CFRunLoopTimerInvalidate(invalidated.get());

    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 10, false);
    EXPECT_EQ(fires, 1);
    EXPECT_TRUE(CFRunLoopTimerIsValid(removed.get())) << "removal alone leaves a timer valid";
    // Counts of 1 show that the loop dropped its reference in all three cases: by removal, by
    // invalidation from outside and by invalidation within the callout.
    EXPECT_EQ(CFGetRetainCount(removed.get()), 1);
    EXPECT_EQ(CFGetRetainCount(invalidated.get()), 1);
    EXPECT_EQ(CFGetRetainCount(invalidatesItself.get()), 1);
}

// ---- Threads ------------------------------------------------------------------------------------------------

TEST(RunLoopRealTime, AnotherThreadWakesALoopWaitingWithAFiveSecondTimeout) {
    // The test is about waking a thread that really waits, so it must run on the real clock. With
    // virtual time the five seconds could pass without any waiting.
    ASSERT_FALSE(platform::Clock::isVirtual());
    struct Case {
        const char* what;
        // Called on the waker thread with the waiting loop and both of its sources; each case uses
        // the one it needs.
        std::function<void(CFRunLoopRef, CFRunLoopSourceRef post, CFRunLoopSourceRef plain)> wake;
        SInt32 expected;
    };
    const Case cases[] = {
        {"posted work", [](CFRunLoopRef, CFRunLoopSourceRef post,
                           CFRunLoopSourceRef) { TarnRunLoopSourcePost(post, [] {}); },
         kCFRunLoopRunHandledSource},
        {"signalled source", [](CFRunLoopRef, CFRunLoopSourceRef, CFRunLoopSourceRef plain) { CFRunLoopSourceSignal(plain); },
         kCFRunLoopRunHandledSource},
        {"stop", [](CFRunLoopRef loop, CFRunLoopSourceRef, CFRunLoopSourceRef) { CFRunLoopStop(loop); },
         kCFRunLoopRunStopped},
    };
    for (const Case& c : cases) {
        AddedPostSource post;
        CountingSource counts;
        CFRunLoopSourceRef plain = counts.create();
        CFRunLoopRef loop = CFRunLoopGetCurrent();
        CFRunLoopAddSource(loop, plain, kCFRunLoopDefaultMode);
        // The timer is due at once: its callout tells the waker that the run has begun and is about to wait.
        std::atomic<bool> running{false};
        // A timer is used for this notice because its firing does not end a run that returns after
        // a handled source.
        FunctionTimer started(now(), 0, [&](CFRunLoopTimerRef) { running = true; });
        started.addToCurrentLoop();
        std::thread waker([&] {
            while (!running) std::this_thread::yield();
            // From here on the waker is the only thing that can end the run before its timeout.
            c.wake(loop, post.get(), plain);
        });

        const auto wallStart = std::chrono::steady_clock::now();
        EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 5, true), c.expected) << c.what;
        // The limit lies far below the five seconds of the run, so a loop that noticed the change
        // only at its timeout would fail here.
        EXPECT_LT(std::chrono::steady_clock::now() - wallStart, std::chrono::milliseconds(500)) << c.what;
        // The waker uses the sources and the flag by reference, so it has to end before any of
        // them is released or goes out of scope.
        waker.join();
        CFRunLoopRemoveSource(loop, plain, kCFRunLoopDefaultMode);
        CFRelease(plain);
    }
}

TEST(RunLoopThreads, EachThreadHasItsOwnLoopAndTheMainLoopIsTheMainThreads) {
    CFRunLoopRef mainFromOther = nullptr;
    bool otherHasItsOwn = false;
    bool otherKeepsIt = false;
    // The loops are compared on the other thread, while it is alive and its loop exists. The
    // results are kept in variables and checked after the join.
    onNewThread([&] {
        mainFromOther = CFRunLoopGetMain();
        otherHasItsOwn = CFRunLoopGetCurrent() != mainFromOther;
        otherKeepsIt = CFRunLoopGetCurrent() == CFRunLoopGetCurrent();
    });
    // Relies on the test itself running on the main thread, where the current loop and the main
    // loop are the same.
    EXPECT_EQ(mainFromOther, CFRunLoopGetCurrent());
    EXPECT_EQ(CFRunLoopGetMain(), CFRunLoopGetCurrent());
    EXPECT_TRUE(otherHasItsOwn);
    EXPECT_TRUE(otherKeepsIt);
}

// The loop is never run here. When the thread ends its loop goes too, and that has to cancel the
// plain source, discard the posted function and give back the references to sources and timer.
TEST(RunLoopThreads, ALoopEndingWithItsThreadCancelsItsSourcesAndDropsQueuedWork) {
    platform::VirtualTimeScope virtualTime;
    CFRunLoopSourceRef post = TarnRunLoopPostSourceCreate();
    CountingSource counts;
    CFRunLoopSourceRef plain = counts.create();
    FunctionTimer timer(now() + 1, 1, [](CFRunLoopTimerRef) {});
    auto captured = std::make_shared<int>(0);
    bool ran = false;

    onNewThread([&] {
        CFRunLoopRef loop = CFRunLoopGetCurrent();
        CFRunLoopAddSource(loop, post, kCFRunLoopDefaultMode);
        CFRunLoopAddSource(loop, plain, kCFRunLoopDefaultMode);
        timer.addToCurrentLoop();
        TarnRunLoopSourcePost(post, [&ran, captured] { ran = true; });
        CFRunLoopSourceSignal(plain);
    });

    EXPECT_FALSE(ran);
    EXPECT_EQ(counts.performs, 0);
    EXPECT_EQ(counts.cancels, 1);
    // Back to 1, so the queued function was destroyed and not just left without being run.
    EXPECT_EQ(captured.use_count(), 1);
    // The sources and the timer were made on this thread and outlive the loop that held them. A
    // count of 1 means that the dead loop no longer holds a reference.
    EXPECT_EQ(CFGetRetainCount(post), 1);
    EXPECT_EQ(CFGetRetainCount(plain), 1);
    EXPECT_EQ(CFGetRetainCount(timer.get()), 1);
    CFRelease(post);
    CFRelease(plain);
}

TEST(RunLoopModes, ARunInOneModeHandlesOnlyWhatWasAddedInIt) {
    onNewThread([] {
        const CFRunLoopMode busReset = CFSTR("BusReset");
        const CFRunLoopMode asyncMode = CFSTR("VFWAsync");
        Log log;
        CountingSource inReset{.log = &log, .name = "reset"};
        CountingSource inAsync{.log = &log, .name = "async"};
        CountingSource inCommon{.log = &log, .name = "common"};
        CFRunLoopSourceRef resetSource = inReset.create();
        CFRunLoopSourceRef asyncSource = inAsync.create();
        CFRunLoopSourceRef commonSource = inCommon.create();
        CFRunLoopRef rl = CFRunLoopGetCurrent();
        CFRunLoopAddSource(rl, resetSource, busReset);
        CFRunLoopAddSource(rl, asyncSource, asyncMode);
        CFRunLoopAddSource(rl, commonSource, kCFRunLoopCommonModes);
        // All three are signalled at once. A signal stays pending until a run in one of the
        // source's modes handles it, so the runs below can pick them off one at a time.
        for (CFRunLoopSourceRef s : {resetSource, asyncSource, commonSource}) CFRunLoopSourceSignal(s);

        // The source in the common modes is not performed here: a mode named by the caller is not
        // a common one unless it is made so.
        EXPECT_EQ(CFRunLoopRunInMode(busReset, 0, false), kCFRunLoopRunTimedOut);
        EXPECT_EQ(log, (Log{"reset"}));
        // The default mode belongs to the common modes, so this run handles the third source.
        EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, false), kCFRunLoopRunTimedOut);
        EXPECT_EQ(log, (Log{"reset", "common"}));
        EXPECT_EQ(CFRunLoopRunInMode(asyncMode, 0, false), kCFRunLoopRunTimedOut);
        EXPECT_EQ(log, (Log{"reset", "common", "async"}));
        // Nothing was ever added in this mode, so the run ends as it would on an empty loop,
        // although other modes hold sources.
        EXPECT_EQ(CFRunLoopRunInMode(CFSTR("Elsewhere"), 0, false), kCFRunLoopRunFinished);

        EXPECT_TRUE(CFRunLoopContainsSource(rl, resetSource, busReset));
        EXPECT_FALSE(CFRunLoopContainsSource(rl, resetSource, kCFRunLoopDefaultMode));
        // A second mode keeps one scheduling; leaving one mode keeps the source in the other.
        CFRunLoopAddSource(rl, resetSource, kCFRunLoopDefaultMode);
        EXPECT_EQ(inReset.schedules, 1);
        CFRunLoopRemoveSource(rl, resetSource, busReset);
        // No cancel yet, since the source is still in the default mode; it comes with the removal
        // from the last mode.
        EXPECT_EQ(inReset.cancels, 0);
        EXPECT_TRUE(CFRunLoopContainsSource(rl, resetSource, kCFRunLoopDefaultMode));
        CFRunLoopRemoveSource(rl, resetSource, kCFRunLoopDefaultMode);
        EXPECT_EQ(inReset.cancels, 1);
        // The counting objects are locals of this function, while the thread's loop lasts until
        // the thread ends. Invalidating takes the sources off the loop before the objects they
        // point to are gone.
        for (CFRunLoopSourceRef s : {resetSource, asyncSource, commonSource}) {
            CFRunLoopSourceInvalidate(s);
            CFRelease(s);
        }
    });
}

TEST(RunLoopModes, ATimerFiresOnlyInTheModeItWasAddedIn) {
    platform::VirtualTimeScope virtualTime;
    onNewThread([] {
        const CFRunLoopMode busReset = CFSTR("BusReset");
        int fired = 0;
        FunctionTimer timer(now() + 0.5, 0, [&](CFRunLoopTimerRef) { ++fired; });
        CFRunLoopAddTimer(CFRunLoopGetCurrent(), timer.get(), busReset);
        // Finishes at once and takes no time, because the default mode is empty. The timer's 0.5 s
        // is therefore still ahead when the next run starts.
        EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 1.0, false), kCFRunLoopRunFinished);
        EXPECT_EQ(fired, 0);
        EXPECT_EQ(CFRunLoopRunInMode(busReset, 1.0, true), kCFRunLoopRunFinished);  // the one-shot timer is gone
        EXPECT_EQ(fired, 1);
    });
}

namespace {

// A follower whose thread has ended without running: it never settles, so a wait for the followers is held by it
// until it is released.
TEST(RunLoopFollowers, AWaitHeldByAFollowerEndsWhenTheFollowerGoes) {
    platform::VirtualTimeScope virtualTime;
    std::promise<void> registered;
    std::promise<void> mayEnd;
    std::thread worker([&] {
        // Registers this thread's loop as a follower of the clock. The loop is never run, so the
        // thread's end is what releases the wait.
        TarnCFRunLoopSetFollowsClock(CFRunLoopGetCurrent(), true);
        registered.set_value();
        mayEnd.get_future().wait();
    });
    // The wait must not start before the follower is registered, or it could find nobody to wait
    // for and end without testing anything.
    registered.get_future().wait();
    std::future<Boolean> caughtUp = std::async(std::launch::async, [] { return TarnCFRunLoopWaitForFollowers(); });
    // The wait cannot end while the follower is there; it must end as soon as the follower's thread ends and the
    // loop goes, long before the wait's own limit.
    mayEnd.set_value();
    worker.join();
    // The bound turns a wait that is not released into a failure at this line.
    ASSERT_EQ(caughtUp.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_TRUE(caughtUp.get());
}

}  // namespace
