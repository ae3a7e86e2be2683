// An event with millisecond time-outs. It stays signalled until ResetEvent: a wait that finds it signalled does
// not reset it, so a later wait returns at once. SetEvent wakes one waiting thread.
#pragma once

#include <condition_variable>
#include <mutex>

#include "MacTypes.h"

namespace tarnasync {

class CComSingleEvent {
public:
    static constexpr UInt32 kInfinite = 0xFFFFFFFF;
    // Wait's answers: signalled, or the time ran out first (ETIMEDOUT).
    static constexpr UInt32 kSignalled = 0;
    static constexpr UInt32 kTimedOut = 60;

    explicit CComSingleEvent(bool signalled = false) : m_signalled(signalled) {}
    virtual ~CComSingleEvent() = default;
    CComSingleEvent(const CComSingleEvent&) = delete;
    CComSingleEvent& operator=(const CComSingleEvent&) = delete;

    // Both answer 1.
    UInt32 SetEvent();
    UInt32 ResetEvent();
    // kSignalled when the event is or becomes signalled within the time, kTimedOut otherwise; kInfinite waits
    // without limit and 0 only tests the event. The time is measured on the platform clock.
    UInt32 Wait(UInt32 milliseconds);

private:
    bool m_signalled;
    std::mutex m_mutex;
    std::condition_variable m_condition;
};

}  // namespace tarnasync
