#include "NSTimer.h"

#include <utility>

NSTimer* NSTimer::scheduledTimerWithTimeInterval(double seconds, Action action, bool repeats) {
    auto* timer = new NSTimer(seconds, std::move(action));
    // The CF timer's context owns the NSTimer: when the run loop drops its last reference (a one-shot timer after
    // firing, any timer after invalidation) the NSTimer goes with it.
    CFRunLoopTimerContext context{0, timer, nullptr, &NSTimer::release, nullptr};
    timer->m_timer = CFRunLoopTimerCreate(nullptr, CFAbsoluteTimeGetCurrent() + seconds, repeats ? seconds : 0.0, 0,
                                          0, &NSTimer::fired, &context);
    CFRunLoopTimerRef cfTimer = timer->m_timer;
    CFRunLoopAddTimer(CFRunLoopGetMain(), cfTimer, kCFRunLoopDefaultMode);
    CFRelease(cfTimer);
    return timer;
}

void NSTimer::fired(CFRunLoopTimerRef, void* info) {
    auto* timer = static_cast<NSTimer*>(info);
    if (timer->m_action) timer->m_action(timer);
}

void NSTimer::release(const void* info) { delete static_cast<const NSTimer*>(info); }

void NSTimer::invalidate() { CFRunLoopTimerInvalidate(m_timer); }

bool NSTimer::isValid() const { return CFRunLoopTimerIsValid(m_timer); }
