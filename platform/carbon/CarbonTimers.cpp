/*
 * Runs Carbon event-loop timers on CFRunLoop timers and waits out Delay on the platform clock. An
 * event loop reference is a CFRunLoopRef cast to another type. Installing makes a record that can
 * be armed many times: arm gives it a fresh run-loop timer, disarm takes that away, and fire leads
 * from the run loop to the caller's procedure.
 */
#include "CarbonTimers.h"

#include "CarbonEvents.h"
#include "PlatformClock.h"

struct OpaqueEventLoopTimerRef {
    CFRunLoopRef loop;
    EventLoopTimerUPP proc;
    void* userData;
    EventTimerInterval interval;
    // A one-shot timer that has fired still stays here until disarm releases it.
    CFRunLoopTimerRef armed = nullptr;  // the run-loop timer of the next firing, or null
};

namespace {

void fire(CFRunLoopTimerRef, void* info) {
    auto* timer = static_cast<EventLoopTimerRef>(info);
    // Last use of timer here, since proc may remove it and so delete it.
    timer->proc(timer, timer->userData);
}

void disarm(EventLoopTimerRef timer) {
    if (timer->armed == nullptr) return;
    CFRunLoopTimerInvalidate(timer->armed);
    CFRelease(timer->armed);
    timer->armed = nullptr;
}

void arm(EventLoopTimerRef timer, EventTimerInterval delay) {
    disarm(timer);
    if (delay < 0) return;
    // Without retain or release callbacks the run loop only borrows the record, so removal disarms
    // before deleting.
    CFRunLoopTimerContext context{0, timer, nullptr, nullptr, nullptr};
    // Delay 0.5 with interval 2 fires 0.5, 2.5 and 4.5 seconds from now.
    timer->armed = CFRunLoopTimerCreate(nullptr, CFAbsoluteTimeGetCurrent() + delay, timer->interval, 0, 0, fire,
                                        &context);
    CFRunLoopAddTimer(timer->loop, timer->armed, kCFRunLoopCommonModes);
}

}  // namespace

EventLoopRef GetCurrentEventLoop() { return reinterpret_cast<EventLoopRef>(CFRunLoopGetCurrent()); }

EventLoopRef GetMainEventLoop() { return reinterpret_cast<EventLoopRef>(CFRunLoopGetMain()); }

OSStatus InstallEventLoopTimer(EventLoopRef inEventLoop, EventTimerInterval inFireDelay, EventTimerInterval inInterval,
                               EventLoopTimerUPP inTimerProc, void* inTimerData, EventLoopTimerRef* outTimer) {
    if (inEventLoop == nullptr || inTimerProc == nullptr || outTimer == nullptr) return paramErr;
    auto* timer = new OpaqueEventLoopTimerRef{reinterpret_cast<CFRunLoopRef>(inEventLoop), inTimerProc, inTimerData,
                                              inInterval > 0 ? inInterval : 0.0};
    arm(timer, inFireDelay);  // kEventDurationForever: installed, waiting to be armed
    *outTimer = timer;
    return noErr;
}

OSStatus RemoveEventLoopTimer(EventLoopTimerRef inTimer) {
    if (inTimer == nullptr) return paramErr;
    disarm(inTimer);
    delete inTimer;
    return noErr;
}

OSStatus SetEventLoopTimerNextFireTime(EventLoopTimerRef inTimer, EventTimerInterval inNextFire) {
    if (inTimer == nullptr) return paramErr;
    arm(inTimer, inNextFire);
    return noErr;
}

void Delay(UInt32 numTicks, UInt32* finalTicks) {
    constexpr std::uint64_t kTicksPerSecond = 60;
    // Widened first, as 32 bits would overflow from 4295 ticks; one tick gives 16666 microseconds.
    platform::Clock::sleepUs(static_cast<std::uint64_t>(numTicks) * 1'000'000 / kTicksPerSecond);
    if (finalTicks != nullptr) *finalTicks = TickCount();
}
