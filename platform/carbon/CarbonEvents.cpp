#include "CarbonEvents.h"

#include <cstdint>

#include "CFRunLoop.h"
#include "PlatformClock.h"

namespace {

constexpr std::uint64_t kTicksPerSecond = 60;
constexpr std::uint64_t kUsPerSecond = 1'000'000;

std::uint64_t ticksAt(std::uint64_t us) { return us * kTicksPerSecond / kUsPerSecond; }

// The first microsecond at which the tick count reaches the given tick.
std::uint64_t tickStartUs(std::uint64_t tick) { return (tick * kUsPerSecond + kTicksPerSecond - 1) / kTicksPerSecond; }

}  // namespace

UInt32 TickCount() { return static_cast<UInt32>(ticksAt(platform::Clock::nowUs())); }

Boolean WaitNextEvent(EventMask, EventRecord* event, UInt32 sleepTicks, RgnHandle) {
    const std::uint64_t startUs = platform::Clock::nowUs();
    std::uint64_t ticks = sleepTicks;
    if (ticks == 0 && platform::Clock::isVirtual()) ticks = 1;
    // The call ends when the tick count has moved on by the sleep, whatever part of a tick had passed at the start.
    const std::uint64_t endUs = ticks == 0 ? startUs : tickStartUs(ticksAt(startUs) + ticks);

    const double seconds = static_cast<double>(endUs - startUs) / static_cast<double>(kUsPerSecond);
    if (CFRunLoopRunInMode(kCFRunLoopDefaultMode, seconds, true) == kCFRunLoopRunFinished) {
        // The loop holds nothing that could end the wait early.
        const std::uint64_t nowUs = platform::Clock::nowUs();
        if (nowUs < endUs) platform::Clock::sleepUs(endUs - nowUs);
    }

    if (event != nullptr) *event = EventRecord{nullEvent, 0, TickCount(), Point{0, 0}, 0};
    return false;
}
