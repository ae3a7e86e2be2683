/*
 * Gives the time in microseconds, either from the steady clock or from a counter that moves only
 * when told to. A virtual sleep adds to the counter and returns at once. Waits read the same time,
 * so their deadlines follow whichever clock is on.
 */
#include "PlatformClock.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace platform {
namespace {

using Steady = std::chrono::steady_clock;

const Steady::time_point g_realOrigin = Steady::now();
// How often a wait in virtual time looks at the clock again; only its reaction time depends on it.
constexpr auto kVirtualWaitSlice = std::chrono::milliseconds(1);
std::atomic<bool> g_virtual{false};
std::atomic<std::uint64_t> g_virtualUs{0};

}  // namespace

std::uint64_t Clock::nowUs() {
    if (g_virtual.load()) return g_virtualUs.load();
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(Steady::now() - g_realOrigin).count());
}

std::uint64_t Clock::nowMs() { return nowUs() / 1000; }

void Clock::sleepUs(std::uint64_t us) {
    if (g_virtual.load()) {
        g_virtualUs.fetch_add(us);
        return;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(us));
}

void Clock::sleepMs(std::uint64_t ms) { sleepUs(ms * 1000); }

bool Clock::isVirtual() { return g_virtual.load(); }

void Clock::setVirtual(bool on) {
    // Time restarts at zero only when virtual time goes from off to on; switching it on again
    // keeps the count.
    if (on && !g_virtual.load()) g_virtualUs.store(0);
    g_virtual.store(on);
}

void Clock::advanceUs(std::uint64_t us) {
    if (g_virtual.load()) g_virtualUs.fetch_add(us);
}

bool Clock::waitUntilUs(std::unique_lock<std::mutex>& lock, std::condition_variable& condition,
                        std::uint64_t deadlineUs, const std::function<bool()>& ready) {
    for (;;) {
        // The condition is tested before the deadline, so one already met returns true even when
        // the time has passed.
        if (ready()) return true;
        if (nowUs() >= deadlineUs) return false;
        // Advancing the virtual counter notifies no condition variable, so the wait wakes by
        // itself to read it again.
        if (g_virtual.load()) {
            condition.wait_for(lock, kVirtualWaitSlice);
        } else {
            condition.wait_until(lock, g_realOrigin + std::chrono::microseconds(deadlineUs));
        }
    }
}

}  // namespace platform
