// The bus-reset worker: a Multiprocessing Services task running its own run loop in mode "BusReset", on which
// the controller's reset messages, the reset timer and the reset notifications run.
#include <cstdio>
#include <cstdint>

#include "C1394BusVars.h"
#include "CFString.h"
#include "TarnRunLoopClock.h"

namespace tarnasync {

namespace {

const CFStringRef kRunLoopMode_BusReset = CFSTR("BusReset");
constexpr CFTimeInterval kRunLoopInterval_BusReset = 60.0;

// Messages of the worker's queues.
constexpr std::uintptr_t kWorkerStarted = 2001;
constexpr std::uintptr_t kWorkerTerminate = 1001;

// The controller's messages around a reset: the bus went away (suspended) and came back (resumed).
constexpr natural_t kIOMessageServiceIsSuspended = 0xE0000020;
constexpr natural_t kIOMessageServiceIsResumed = 0xE0000030;

// After a reset message the node list is first built once the nodes had time to settle, then retried at short
// intervals; while it keeps failing the clients still hear of the reset now and then.
constexpr CFTimeInterval kResetFirstTry = 0.5;
constexpr CFTimeInterval kResetRetryInterval = 0.2;
constexpr CFTimeInterval kLateNotifyInterval = 5.0;

// How long a stop waits for the worker before it says so; it then waits on, as the worker holds this object.
constexpr Duration kWorkerStopWait = 500 * kDurationMillisecond;

void* word(std::uintptr_t value) { return reinterpret_cast<void*>(value); }

}  // namespace

IOReturn C1394BusVars::StartWorker() {
    m_stop = false;
    OSStatus result = MPCreateQueue(&m_terminationQueue);
    if (result == noErr) result = MPCreateQueue(&m_commandQueue);
    if (result == noErr) result = MPCreateQueue(&m_startupQueue);
    if (result == noErr) {
        CFRunLoopSourceContext context{};
        context.info = this;
        context.perform = &StopPerform;
        m_stopSource = CFRunLoopSourceCreate(nullptr, 0, &context);
        if (m_stopSource == nullptr) result = memFullErr;
    }
    if (result == noErr)
        result = MPCreateTask(&WorkerBody, this, 0, m_terminationQueue, nullptr, nullptr, 0, &m_task);
    if (result == noErr) {
        void* message = nullptr;
        void* startResult = nullptr;
        result = MPWaitOnQueue(m_startupQueue, &message, &startResult, nullptr, kDurationForever);
        if (result == noErr) result = static_cast<OSStatus>(reinterpret_cast<std::intptr_t>(startResult));
    }
    if (result != noErr) StopWorker();
    return result;
}

void C1394BusVars::StopWorker() {
    if (m_task != nullptr) {
        if (m_stopSource != nullptr) CFRunLoopSourceSignal(m_stopSource);
        if (m_workerLoop != nullptr) CFRunLoopWakeUp(m_workerLoop);
        const OSStatus posted = MPNotifyQueue(m_commandQueue, word(kWorkerTerminate), nullptr, nullptr);
        OSStatus ended = posted == noErr ? MPWaitOnQueue(m_terminationQueue, nullptr, nullptr, nullptr, kWorkerStopWait)
                                         : posted;
        if (ended != noErr) {
            // A thread cannot be ended safely from outside, and this one still refers to the bus: say so and
            // wait for it.
            std::fprintf(stderr, "TarnAsync: the bus-reset worker did not stop within 500 ms (%d); waiting for it\n",
                         static_cast<int>(ended));
            if (posted != noErr) MPNotifyQueue(m_commandQueue, word(kWorkerTerminate), nullptr, nullptr);
            ended = MPWaitOnQueue(m_terminationQueue, nullptr, nullptr, nullptr, kDurationForever);
        }
        m_task = nullptr;
    }
    if (m_stopSource != nullptr) {
        CFRunLoopSourceInvalidate(m_stopSource);
        CFRelease(m_stopSource);
        m_stopSource = nullptr;
    }
    for (MPQueueID* queue : {&m_startupQueue, &m_commandQueue, &m_terminationQueue}) {
        if (*queue != nullptr) MPDeleteQueue(*queue);
        *queue = nullptr;
    }
    m_workerLoop = nullptr;
    m_stop = false;
}

void C1394BusVars::StopPerform(void* info) { static_cast<C1394BusVars*>(info)->m_stop = true; }

OSStatus C1394BusVars::WorkerBody(void* parameter) {
    auto* self = static_cast<C1394BusVars*>(parameter);
    CFRunLoopRef loop = CFRunLoopGetCurrent();
    // In virtual time this loop waits for the clock that the program moves instead of racing it ahead.
    TarnCFRunLoopSetFollowsClock(loop, true);
    self->m_workerLoop = loop;
    CFRunLoopSourceRef portSource = IONotificationPortGetRunLoopSource(self->m_notifyPort);
    CFRunLoopAddSource(loop, portSource, kRunLoopMode_BusReset);
    CFRunLoopAddSource(loop, self->m_stopSource, kRunLoopMode_BusReset);

    if (MPNotifyQueue(self->m_startupQueue, word(kWorkerStarted), nullptr, nullptr) == noErr) {
        while (!self->m_stop) CFRunLoopRunInMode(kRunLoopMode_BusReset, kRunLoopInterval_BusReset, true);
    }
    void* message = nullptr;
    OSStatus result = noErr;
    do {
        result = MPWaitOnQueue(self->m_commandQueue, &message, nullptr, nullptr, kDurationForever);
    } while (result == noErr && message != word(kWorkerTerminate));
    {
        std::lock_guard lock(self->m_lock);
        self->ReleaseResetTimer();
    }
    CFRunLoopRemoveSource(loop, portSource, kRunLoopMode_BusReset);
    CFRunLoopRemoveSource(loop, self->m_stopSource, kRunLoopMode_BusReset);
    return result;
}

void C1394BusVars::ReleaseResetTimer() {
    if (m_resetTimer == nullptr) return;
    CFRunLoopTimerInvalidate(m_resetTimer);
    CFRelease(m_resetTimer);
    m_resetTimer = nullptr;
}

void C1394BusVars::BusResetCallback(void* refcon, io_service_t, natural_t messageType, void*) {
    if (messageType != kIOMessageServiceIsSuspended && messageType != kIOMessageServiceIsResumed) return;
    auto* self = static_cast<C1394BusVars*>(refcon);
    std::lock_guard lock(self->m_lock);
    if (!self->m_open) return;
    // A reset while one is being processed starts the settling over.
    self->ReleaseResetTimer();
    self->m_lastResetTime = CFAbsoluteTimeGetCurrent();
    CFRunLoopTimerContext context{};
    context.info = self;
    self->m_resetTimer = CFRunLoopTimerCreate(nullptr, self->m_lastResetTime + kResetFirstTry, kResetRetryInterval, 0,
                                              0, &BusResetTimerCallback, &context);
    if (self->m_resetTimer != nullptr) CFRunLoopAddTimer(CFRunLoopGetCurrent(), self->m_resetTimer, kRunLoopMode_BusReset);
}

void C1394BusVars::BusResetTimerCallback(CFRunLoopTimerRef, void* info) {
    static_cast<C1394BusVars*>(info)->BusResetCallbackBody();
}

void C1394BusVars::BusResetCallbackBody() {
    std::vector<ResetNotification> notifications;
    {
        std::lock_guard lock(m_lock);
        if (!m_open) return;
        if (UpdateDeviceOIDList() == kIOReturnSuccess) {
            ReleaseResetTimer();
        } else {
            const CFAbsoluteTime now = CFAbsoluteTimeGetCurrent();
            if (now - m_lastResetTime < kLateNotifyInterval) return;
            m_lastResetTime = now;
        }
        // Taken while the list cannot change: a notification may register or clear others while these run.
        notifications = m_notifications;
    }
    for (const ResetNotification& notification : notifications)
        if (notification.function != nullptr) notification.function(notification.refcon);
}

}  // namespace tarnasync
