// The library's thread base: a POSIX thread with a start handshake (StartThread returns once the new thread has
// set its started event) and a priority on a scale of the scheduler's range. Subclasses set the thread function
// and stop their thread cooperatively: StopThread asks for the stop, wakes the thread and joins it.
#pragma once

#include <pthread.h>

#include <atomic>

#include "CComSingleEvent.h"
#include "MacTypes.h"

namespace tarnasync {

class CThread {
public:
    // 0 the scheduler's minimum, 3 the middle, 6 the maximum, 7 the creating thread's scheduling; 1, 2, 4 and 5
    // are sixth-steps between minimum and maximum.
    enum Priority : UInt32 {
        kPriorityMinimum = 0,
        kPriorityMiddle = 3,
        kPriorityMaximum = 6,
        kPriorityInherit = 7,
    };
    using ThreadFunction = void* (*)(void*);

    explicit CThread(Priority priority);
    virtual ~CThread();
    CThread(const CThread&) = delete;
    CThread& operator=(const CThread&) = delete;

    // 0 (also when already running), or E_FAIL when the thread cannot be created. A null argument stands for the
    // thread object.
    virtual SInt32 StartThread(void* argument);
    // 0. Asks for the stop and joins a running thread.
    virtual SInt32 StopThread();
    virtual bool IsRelease() const;

    bool IsRunning() const { return m_running.load(); }

    // The scheduling priority of a step of the scale within the policy's range [minimum, maximum].
    static int SchedulingPriority(Priority priority, int minimum, int maximum);

protected:
    // The new thread's first act.
    void SignalStarted() { m_started.SetEvent(); }
    void ResetStarted() { m_started.ResetEvent(); }

    pthread_t m_thread{};
    // Read by the thread itself and by whoever stops it.
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_release{false};
    CComSingleEvent m_started;
    Priority m_priority;
    ThreadFunction m_function = nullptr;
};

}  // namespace tarnasync
