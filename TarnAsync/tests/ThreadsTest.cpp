// The library's threads, locks, events and timing.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "CComSingleEvent.h"
#include "ClockMover.h"
#include "CCriticalSection.h"
#include "CQueueWorkerThread.h"
#include "CThread.h"
#include "Interlocked.h"
#include "PlatformClock.h"
#include "UTimer.h"

using namespace tarnasync;
using tarnasync::test::ClockMover;

TEST(ComSingleEvent, ASignalledEventStaysSignalledThroughAnyNumberOfWaits) {
    CComSingleEvent event;
    EXPECT_EQ(event.Wait(0), CComSingleEvent::kTimedOut);
    EXPECT_EQ(event.SetEvent(), 1u);
    // Polling three times shows that a successful wait does not use up the signal; only the
    // ResetEvent call below brings the time-out back.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(event.Wait(0), CComSingleEvent::kSignalled);
    EXPECT_EQ(event.Wait(CComSingleEvent::kInfinite), CComSingleEvent::kSignalled);
    EXPECT_EQ(event.ResetEvent(), 1u);
    EXPECT_EQ(event.Wait(0), CComSingleEvent::kTimedOut);
}

TEST(ComSingleEvent, AWaitWithATimeOutAnswers60OnceTheClockPassesIt) {
    platform::VirtualTimeScope virtualTime;
    CComSingleEvent event;
    const std::uint64_t start = platform::Clock::nowMs();
    {
        // The inner scope destroys the mover before the elapsed virtual time is read. That time is
        // checked as at least 250 ms, since the clock may have gone past the deadline by then.
        ClockMover mover;
        EXPECT_EQ(event.Wait(250), 60u);
    }
    EXPECT_GE(platform::Clock::nowMs() - start, 250u);
}

TEST(ComSingleEvent, AWaiterIsWokenBySetEventOnAnotherThread) {
    CComSingleEvent event;
    // The setter may run before or after the wait begins. Both orders pass because the signal
    // stays set until it is reset.
    std::thread setter([&] { event.SetEvent(); });
    EXPECT_EQ(event.Wait(CComSingleEvent::kInfinite), CComSingleEvent::kSignalled);
    setter.join();
}

TEST(CriticalSection, TheHolderMayEnterAgainAndOthersCannotUntilItLeavesAsOften) {
    CCriticalSection section;
    section.Enter();
    EXPECT_TRUE(section.TryEnter());
    // Starts as true so that the false expected below can only come from the other thread's
    // TryEnter.
    bool otherGotIt = true;
    // The attempt needs a thread of its own, because this one holds the section and would be let
    // in again. Joining at once makes the captured result readable without further locking.
    std::thread([&] { otherGotIt = section.TryEnter(); }).join();
    EXPECT_FALSE(otherGotIt);
    // Two calls to Leave balance the Enter and the successful TryEnter; after just one, the
    // section would still be held.
    section.Leave();
    section.Leave();
    std::thread([&] {
        otherGotIt = section.TryEnter();
        // The thread gives the section back before it ends, so the section is not destroyed while
        // held.
        if (otherGotIt) section.Leave();
    }).join();
    EXPECT_TRUE(otherGotIt);
}

TEST(ThreadPriority, StepsOfTheScaleWithinTheSchedulersRange) {
    struct Case {
        int minimum, maximum;
        CThread::Priority priority;
        int expected;
    };
    // For 15..47 a step is 32 / 6 = 5, so priority 1 gives 15 + 5 = 20 and priority 4 gives 15 +
    // 20 = 35. Priority 3 is the midpoint 31 instead of 30, and priority 6 is the maximum 47
    // instead of 45. For 1..99 a step is 98 / 6 = 16, so priority 5 gives 1 + 80 = 81.
    const Case cases[] = {
        {15, 47, CThread::Priority{0}, 15}, {15, 47, CThread::Priority{1}, 20}, {15, 47, CThread::Priority{2}, 25},
        {15, 47, CThread::Priority{3}, 31}, {15, 47, CThread::Priority{4}, 35}, {15, 47, CThread::Priority{5}, 40},
        {15, 47, CThread::Priority{6}, 47},
        // Linux gives ordinary threads the range 0..0.
        {0, 0, CThread::Priority{4}, 0},
        // Steps are whole sixths taken before the product, and never above the maximum.
        {0, 5, CThread::Priority{5}, 0}, {1, 99, CThread::Priority{5}, 81},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CThread::SchedulingPriority(c.priority, c.minimum, c.maximum), c.expected)
            << c.minimum << ".." << c.maximum << " priority " << c.priority;
}

namespace {

// Counts the threads it has run; each ends at once.
class CountingThread : public CThread {
public:
    explicit CountingThread(Priority priority) : CThread(priority) { m_function = &Run; }
    // The stop belongs in this destructor: Run touches `runs`, which is already gone when the base
    // class destructor runs.
    ~CountingThread() override { StopThread(); }
    std::atomic<int> runs{0};

private:
    static void* Run(void* argument) {
        auto* self = static_cast<CountingThread*>(argument);
        // Counted before the start is signalled, so whoever waits for that signal already finds
        // the run in the count.
        self->runs.fetch_add(1);
        self->SignalStarted();
        return nullptr;
    }
};

}  // namespace

TEST(Thread, StartingARunningThreadCreatesNothingAndEveryPriorityStarts) {
    for (UInt32 p = 0; p <= 7; ++p) {
        CountingThread thread{CThread::Priority{p}};
        EXPECT_EQ(thread.StartThread(nullptr), 0) << "priority " << p;
        // Run returns at once, so the thread function may already be over here. Until StopThread
        // is called, a second start still answers 0 without another run, which the count of 1
        // below confirms.
        EXPECT_EQ(thread.StartThread(nullptr), 0);
        EXPECT_EQ(thread.StopThread(), 0);
        EXPECT_EQ(thread.runs.load(), 1);
    }
}

namespace {

// Records what it processed; the first item can be held until the test lets it go.
class RecordingWorker : public CQueueWorkerThread<int> {
public:
    RecordingWorker() : CQueueWorkerThread(kPriorityInherit) {}
    // Stops the thread while the events, the vectors and the Process override still exist, since
    // the worker uses them until it ends.
    ~RecordingWorker() override { StopThread(); }

    void Queue(int item) { Enqueue(item); }
    std::vector<int> processed;  // read after the thread is stopped
    std::vector<int> queuedAt;
    CComSingleEvent busy;  // set while an item is being processed
    // Starts signalled, so items pass straight through unless a test resets it first.
    CComSingleEvent gate{true};
    CComSingleEvent drained;  // set when three items have been processed

private:
    void OnQueued(const int& item) override { queuedAt.push_back(item); }
    void Process(int item) override {
        // Set before the gate is waited for, so a test that sees `busy` knows the worker has taken
        // an item and cannot finish it while the gate is closed.
        busy.SetEvent();
        gate.Wait(CComSingleEvent::kInfinite);
        processed.push_back(item);
        if (processed.size() == 3) drained.SetEvent();
    }
};

}  // namespace

TEST(QueueWorker, StoppingAWorkerThatNeverStartedAnswers0AtOnce) {
    RecordingWorker worker;
    EXPECT_EQ(worker.StopThread(), 0);
    EXPECT_FALSE(worker.IsRunning());
}

TEST(QueueWorker, ItemsQueuedRightAfterTheStartAreProcessedInOrder) {
    RecordingWorker worker;
    ASSERT_EQ(worker.StartThread(nullptr), 0);
    for (int item : {1, 2, 3}) worker.Queue(item);
    // Waits for the third item before stopping, because a stop drops whatever is still queued.
    EXPECT_EQ(worker.drained.Wait(CComSingleEvent::kInfinite), 0u);
    EXPECT_EQ(worker.StopThread(), 0);
    EXPECT_EQ(worker.processed, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(worker.queuedAt, (std::vector<int>{1, 2, 3}));
}

TEST(QueueWorker, AStoppedWorkerEndsWithoutAnotherPassAndDropsWhatIsQueued) {
    RecordingWorker worker;
    // The gate is closed before the thread starts; otherwise item 1 could slip through before the
    // test gets to stop the worker.
    worker.gate.ResetEvent();
    ASSERT_EQ(worker.StartThread(nullptr), 0);
    worker.Queue(1);
    worker.Queue(2);
    ASSERT_EQ(worker.busy.Wait(CComSingleEvent::kInfinite), 0u);  // item 1 is being processed
    // StopThread waits for the worker, which is held at the gate. Called on this thread it would
    // block before the gate could be opened.
    std::thread stopper([&] { EXPECT_EQ(worker.StopThread(), 0); });
    while (!worker.IsRelease()) std::this_thread::yield();
    // Opened only once the stop request is visible, so the worker finds it after item 1 and does
    // not go on to item 2.
    worker.gate.SetEvent();
    stopper.join();
    EXPECT_EQ(worker.processed, (std::vector<int>{1}));
    worker.Queue(3);  // after the stop nothing is queued
    EXPECT_EQ(worker.CountQueued(3), 0u);
}

TEST(Timer, WaitsSleepOnThePlatformClock) {
    platform::VirtualTimeScope virtualTime;
    const UInt64 start = UTimer::GetMicroseconds();
    UTimer::Wait(UInt32{250});
    // The UInt32 overload takes milliseconds and the UInt64 one microseconds: 250 ms is 250'000,
    // and 1500 more makes 251'500. The literal's type therefore decides the unit.
    EXPECT_EQ(UTimer::GetMicroseconds() - start, 250'000u);
    UTimer::Wait(UInt64{1500});
    EXPECT_EQ(UTimer::GetMicroseconds() - start, 251'500u);
    UTimer::Wait(UInt32{0});
    EXPECT_EQ(UTimer::GetMilliseconds(), start / 1000 + 251);
}

TEST(Interlocked, AnswersTheNewValueOrForAnAdditionTheOldOne) {
    SInt32 count = 1;
    EXPECT_EQ(InterlockedIncrement(&count), 2);
    EXPECT_EQ(InterlockedDecrement(&count), 1);
    EXPECT_EQ(InterlockedExchangeAdd(&count, 5), 1);
    EXPECT_EQ(count, 6);
}

TEST(ProcNative, ASystemWithoutTheEntryRunsNatively) {
    EXPECT_TRUE(IsProcNative());
    EXPECT_TRUE(IsProcNative());
}
