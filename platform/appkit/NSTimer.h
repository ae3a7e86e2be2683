// Timers on the main thread's run loop, so they follow the platform clock: a test in virtual time runs the loop
// and the timer fires when the clock reaches it, without waiting. Programs service that loop from Qt's event loop
// (TarnRunLoopQtBridge.h).
#pragma once

#include <functional>

#include "CFRunLoop.h"

class NSTimer {
public:
    using Action = std::function<void(NSTimer* timer)>;

    // Fires first after `seconds`, then every `seconds` when `repeats`. The run loop owns the timer: a one-shot
    // timer is gone after it fired, a repeating one once it is invalidated (as on the Mac without a retain).
    static NSTimer* scheduledTimerWithTimeInterval(double seconds, Action action, bool repeats);

    // Stops the timer; it is freed once it is not firing.
    void invalidate();
    bool isValid() const;
    double timeInterval() const { return m_interval; }

    NSTimer(const NSTimer&) = delete;
    NSTimer& operator=(const NSTimer&) = delete;

private:
    NSTimer(double interval, Action action) : m_interval(interval), m_action(std::move(action)) {}
    ~NSTimer() = default;
    static void fired(CFRunLoopTimerRef timer, void* info);
    static void release(const void* info);

    double m_interval;
    Action m_action;
    CFRunLoopTimerRef m_timer = nullptr;
};
