// The bus-reset worker: a Multiprocessing Services task running its own run loop in mode "BusReset", on which
// the controller's reset messages, the reset timer and the reset notifications run.
#include "C1394BusVars.h"
#include "CFString.h"

namespace tarnasync {

namespace {

// The controller's messages around a reset: the bus went away (suspended) and came back (resumed).
constexpr natural_t kIOMessageServiceIsSuspended = 0xE0000020;
constexpr natural_t kIOMessageServiceIsResumed = 0xE0000030;

// After a reset message the node list is first built once the nodes had time to settle, then retried at short
// intervals; while it keeps failing the clients still hear of the reset now and then.
constexpr CFTimeInterval kResetFirstTry = 0.5;
constexpr CFTimeInterval kResetRetryInterval = 0.2;
constexpr CFTimeInterval kLateNotifyInterval = 5.0;

}  // namespace

const CFStringRef C1394BusVars::kRunLoopMode_BusReset = CFSTR("BusReset");

IOReturn C1394BusVars::StartWorker() {
    return m_worker.Start(
        [this](CFRunLoopRef loop) {
            CFRunLoopAddSource(loop, IONotificationPortGetRunLoopSource(m_notifyPort), kRunLoopMode_BusReset);
            return noErr;
        },
        [this](CFRunLoopRef loop) {
            {
                StBusVarsLocker lock(*this);
                ReleaseResetTimer();
            }
            CFRunLoopRemoveSource(loop, IONotificationPortGetRunLoopSource(m_notifyPort), kRunLoopMode_BusReset);
        });
}

void C1394BusVars::StopWorker() { m_worker.Stop(); }

void C1394BusVars::ReleaseResetTimer() {
    if (m_resetTimer == nullptr) return;
    CFRunLoopTimerInvalidate(m_resetTimer);
    CFRelease(m_resetTimer);
    m_resetTimer = nullptr;
}

void C1394BusVars::BusResetCallback(void* refcon, io_service_t, natural_t messageType, void*) {
    if (messageType != kIOMessageServiceIsSuspended && messageType != kIOMessageServiceIsResumed) return;
    auto* self = static_cast<C1394BusVars*>(refcon);
    StBusVarsLocker lock(*self);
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
        StBusVarsLocker lock(*this);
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
    for (const ResetNotification& notification : notifications) {
        {
            StBusVarsLocker lock(*this);
            // One cleared by an earlier notification of this round is not called any more.
            if (notification.function == nullptr || !IsRegistered(notification)) continue;
            m_delivering = notification;
            m_deliveringThread = std::this_thread::get_id();
        }
        notification.function(notification.refcon);
        {
            StBusVarsLocker lock(*this);
            m_delivering = {};
            m_deliveringThread = {};
        }
        m_delivered.notify_all();
    }
}

}  // namespace tarnasync
