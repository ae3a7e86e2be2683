/*
 * Builds a manual-reset event from a flag, a mutex and a condition variable; the flag changes only
 * under the mutex, so a waiter cannot miss a signal.
 */
#include "CComSingleEvent.h"

#include "PlatformClock.h"

namespace tarnasync {

UInt32 CComSingleEvent::SetEvent() {
    {
        std::lock_guard lock(m_mutex);
        m_signalled = true;
    }
    m_condition.notify_one();
    return 1;
}

UInt32 CComSingleEvent::ResetEvent() {
    std::lock_guard lock(m_mutex);
    m_signalled = false;
    return 1;
}

UInt32 CComSingleEvent::Wait(UInt32 milliseconds) {
    std::unique_lock lock(m_mutex);
    if (m_signalled) return kSignalled;
    const auto signalled = [this] { return m_signalled; };
    if (milliseconds == kInfinite) {
        m_condition.wait(lock, signalled);
        return kSignalled;
    }
    if (milliseconds == 0) return kTimedOut;
    // The deadline is absolute, so early wakes do not lengthen the wait; 20 ms adds 20000
    // microseconds.
    const std::uint64_t deadline = platform::Clock::nowUs() + std::uint64_t{milliseconds} * 1000;
    return platform::Clock::waitUntilUs(lock, m_condition, deadline, signalled) ? kSignalled : kTimedOut;
}

}  // namespace tarnasync
