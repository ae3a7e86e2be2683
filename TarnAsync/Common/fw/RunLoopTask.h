// A Multiprocessing Services task that runs a run loop of its own in one mode until it is asked to stop: the
// shape of the layer's workers (the bus-reset worker, a receive address space's thread).
//
// Start creates the termination, command and start-up queues and a stop source, starts the task and waits
// without limit for its start-up message, which carries the result of the task's set-up. On the task: set-up
// (with the task's loop), the stop source added in the mode, the start-up message (2001, set-up result); when the
// set-up succeeded the loop runs `interval` seconds at a time, returning after each handled source, until the stop
// source has run; then tear-down, and finally the task waits for the terminate message (1001). In virtual time the
// loop follows the clock, so a test moves the clock and waits for followers instead of racing it.
//
// Stop signals the stop source, wakes the loop, posts the terminate message and waits up to 500 ms for the task's
// end. A task that does not end in time is traced and waited for: a thread cannot be ended safely from outside,
// and it still refers to its owner.
#pragma once

#include <functional>

#include "CFRunLoop.h"
#include "Multiprocessing.h"

namespace tarnasync {

class RunLoopTask {
public:
    using SetUp = std::function<OSStatus(CFRunLoopRef loop)>;
    using TearDown = std::function<void(CFRunLoopRef loop)>;

    // name: how a trace calls the task.
    RunLoopTask(const char* name, CFStringRef mode, CFTimeInterval interval);
    ~RunLoopTask();
    RunLoopTask(const RunLoopTask&) = delete;
    RunLoopTask& operator=(const RunLoopTask&) = delete;

    // 0, the set-up's result, or the queue, source (memFullErr) or task failure; the task is stopped again on a
    // failure. Tear-down runs only after a set-up that succeeded.
    OSStatus Start(SetUp setUp, TearDown tearDown);
    void Stop();
    bool IsRunning() const { return m_task != nullptr; }
    // The task's loop while it runs (set before the start-up message).
    CFRunLoopRef Loop() const { return m_loop; }

private:
    static OSStatus Body(void* parameter);
    static void StopPerform(void* info);

    const char* m_name;
    CFStringRef m_mode;
    CFTimeInterval m_interval;
    SetUp m_setUp;
    TearDown m_tearDown;
    MPTaskID m_task = nullptr;
    MPQueueID m_terminationQueue = nullptr;
    MPQueueID m_commandQueue = nullptr;
    MPQueueID m_startupQueue = nullptr;
    CFRunLoopSourceRef m_stopSource = nullptr;
    CFRunLoopRef m_loop = nullptr;
    bool m_stop = false;  // set and read on the task's thread
};

}  // namespace tarnasync
