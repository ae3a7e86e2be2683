// Multiprocessing Services queues and tasks over threads.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>

#include "Multiprocessing.h"
#include "PlatformClock.h"

namespace {

// Packs a small integer into a pointer-sized message word. The result is only compared by value,
// never dereferenced.
void* word(std::intptr_t value) { return reinterpret_cast<void*>(value); }

}  // namespace

TEST(MPQueue, MessagesArriveInOrderWithTheirThreeWords) {
    MPQueueID queue = nullptr;
    ASSERT_EQ(MPCreateQueue(&queue), noErr);
    EXPECT_EQ(MPNotifyQueue(queue, word(1), word(2), word(3)), noErr);
    EXPECT_EQ(MPNotifyQueue(queue, word(4), word(5), word(6)), noErr);
    void* a = nullptr;
    void* b = nullptr;
    void* c = nullptr;
    // An immediate wait only polls. It succeeds here because both messages were queued before it.
    EXPECT_EQ(MPWaitOnQueue(queue, &a, &b, &c, kDurationImmediate), noErr);
    EXPECT_EQ(a, word(1));
    EXPECT_EQ(b, word(2));
    EXPECT_EQ(c, word(3));
    // Null out-pointers drop their words, yet the message is still taken whole: only b receives 5,
    // and the next wait finds the queue empty and times out.
    EXPECT_EQ(MPWaitOnQueue(queue, nullptr, &b, nullptr, kDurationForever), noErr);
    EXPECT_EQ(b, word(5));
    EXPECT_EQ(MPWaitOnQueue(queue, &a, &b, &c, kDurationImmediate), kMPTimeoutErr);
    EXPECT_EQ(MPDeleteQueue(queue), noErr);
    EXPECT_EQ(MPNotifyQueue(queue, nullptr, nullptr, nullptr), kMPInvalidIDErr);
    EXPECT_EQ(MPWaitOnQueue(queue, &a, &b, &c, kDurationImmediate), kMPInvalidIDErr);
}

TEST(MPQueue, AWaitTimesOutOnlyWhenAnotherThreadMovesVirtualTimePastIt) {
    platform::VirtualTimeScope virtualTime;
    MPQueueID queue = nullptr;
    ASSERT_EQ(MPCreateQueue(&queue), noErr);
    std::atomic<bool> done{false};
    std::thread mover([&] {
        // The wait below blocks this thread, so another has to push the virtual clock. Each pass
        // adds 1 ms, so a 500 ms wait needs about 500 passes.
        while (!done) {
            platform::Clock::advanceUs(1000);
            std::this_thread::yield();
        }
    });
    // Read before the wait begins, so the difference checked afterwards covers the whole timeout.
    const std::uint64_t start = platform::Clock::nowMs();
    EXPECT_EQ(MPWaitOnQueue(queue, nullptr, nullptr, nullptr, 500 * kDurationMillisecond), kMPTimeoutErr);
    EXPECT_GE(platform::Clock::nowMs() - start, 500u);
    // Must be set before the join, or the mover would loop forever and the join never return.
    done = true;
    mover.join();
    MPDeleteQueue(queue);
}

TEST(MPQueue, DeletingAQueueReleasesItsWaiter) {
    MPQueueID queue = nullptr;
    ASSERT_EQ(MPCreateQueue(&queue), noErr);
    // A plain variable is enough: the waiter writes it, and this thread reads it only after
    // joining.
    OSStatus waited = noErr;
    std::thread waiter([&] { waited = MPWaitOnQueue(queue, nullptr, nullptr, nullptr, kDurationForever); });
    // The waiter may not have started waiting yet; either way it ends with the queue's deletion.
    EXPECT_EQ(MPDeleteQueue(queue), noErr);
    waiter.join();
    // A waiter already blocked gets kMPDeletedErr; one that arrives after the deletion finds an
    // unknown id.
    EXPECT_TRUE(waited == kMPDeletedErr || waited == kMPInvalidIDErr) << waited;
}

namespace {

OSStatus answer(void* parameter) {
    auto* queue = static_cast<MPQueueID>(parameter);
    MPNotifyQueue(queue, word(2001), word(0), nullptr);  // the task's start-up message
    // The return value travels as the third word of the termination message.
    return 42;
}

}  // namespace

TEST(MPTask, ATaskRunsItsEntryAndTellsItsTerminationQueueWhenItEnds) {
    MPQueueID startup = nullptr;
    MPQueueID termination = nullptr;
    ASSERT_EQ(MPCreateQueue(&startup), noErr);
    ASSERT_EQ(MPCreateQueue(&termination), noErr);
    MPTaskID task = nullptr;
    // The startup queue is the entry's parameter. Words 7 and 8 come back unchanged as the first
    // two words of the termination message, ahead of the result 42.
    ASSERT_EQ(MPCreateTask(answer, startup, 0, termination, word(7), word(8), 0, &task), noErr);
    EXPECT_NE(task, nullptr);
    void* a = nullptr;
    void* b = nullptr;
    void* c = nullptr;
    EXPECT_EQ(MPWaitOnQueue(startup, &a, nullptr, nullptr, kDurationForever), noErr);
    EXPECT_EQ(a, word(2001));
    EXPECT_EQ(MPWaitOnQueue(termination, &a, &b, &c, kDurationForever), noErr);
    EXPECT_EQ(a, word(7));
    EXPECT_EQ(b, word(8));
    EXPECT_EQ(c, word(42));
    EXPECT_NE(MPCurrentTaskID(), task);
    EXPECT_EQ(MPCurrentTaskID(), MPCurrentTaskID());
    // Both messages have been received by now, so the task no longer needs either queue.
    MPDeleteQueue(startup);
    MPDeleteQueue(termination);
}

TEST(MPTask, RefusesAMissingEntryOrAnUnknownQueue) {
    MPTaskID task = nullptr;
    EXPECT_EQ(MPCreateTask(nullptr, nullptr, 0, nullptr, nullptr, nullptr, 0, &task), paramErr);
    MPQueueID gone = nullptr;
    ASSERT_EQ(MPCreateQueue(&gone), noErr);
    MPDeleteQueue(gone);
    // The entry is valid this time, so the deleted termination queue alone causes the refusal.
    EXPECT_EQ(MPCreateTask(answer, nullptr, 0, gone, nullptr, nullptr, 0, &task), kMPInvalidIDErr);
    EXPECT_TRUE(MPLibraryIsLoaded());
}
