// One clock for the whole process. Real time by default; tests switch it to virtual time, where waits advance
// the clock at once instead of sleeping, so retry loops with millisecond waits run instantly.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

namespace platform {

class Clock {
public:
    // Milliseconds since the clock started (real) or since virtual time was enabled (virtual).
    static std::uint64_t nowMs();
    // Microseconds, same origin as nowMs.
    static std::uint64_t nowUs();
    // Waits the given time: sleeps in real time, advances the clock in virtual time.
    static void sleepMs(std::uint64_t ms);
    static void sleepUs(std::uint64_t us);

    static bool isVirtual();
    // Switches to virtual time starting at 0; the previous mode comes back with setVirtual(false).
    static void setVirtual(bool on);
    // Moves virtual time forward (no effect in real time).
    static void advanceUs(std::uint64_t us);

    // A wait with a deadline on this clock for threads that hand work to each other: returns true once ready()
    // holds (checked under the lock), false once the clock has reached deadlineUs without it. In real time it
    // sleeps on the condition until either. In virtual time the waiter never moves the clock itself: another
    // thread's sleep or advance does, and the waiter sees it within a short real-time slice. So a stopping thread
    // that waits for a worker cannot time out before the worker had its chance, however slow the machine.
    static bool waitUntilUs(std::unique_lock<std::mutex>& lock, std::condition_variable& condition,
                            std::uint64_t deadlineUs, const std::function<bool()>& ready);
};

// Switches the process clock to virtual time for one scope.
class VirtualTimeScope {
public:
    VirtualTimeScope() : m_previous(Clock::isVirtual()) { Clock::setVirtual(true); }
    ~VirtualTimeScope() { Clock::setVirtual(m_previous); }
    VirtualTimeScope(const VirtualTimeScope&) = delete;
    VirtualTimeScope& operator=(const VirtualTimeScope&) = delete;

private:
    bool m_previous;
};

}  // namespace platform
