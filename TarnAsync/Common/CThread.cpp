/*
 * Runs m_function on a POSIX thread: StartThread picks the scheduling, creates the thread and
 * blocks until it signals its start, and StopThread raises m_release and joins. The thread
 * function must therefore call SignalStarted and return once IsRelease is true, or the calling
 * thread hangs.
 */
#include "CThread.h"

#include <sched.h>

#include <algorithm>
#include <cerrno>

#include "TarnAsyncInterfaces.h"

namespace tarnasync {

namespace {

// Sets explicit scheduling at the priority's place in the default policy's range; false when the policy or its
// range cannot be read, and the thread then gets the default attributes.
bool setExplicitPriority(pthread_attr_t& attributes, CThread::Priority priority) {
    int policy = 0;
    if (pthread_attr_getschedpolicy(&attributes, &policy) != 0) return false;
    const int minimum = sched_get_priority_min(policy);
    const int maximum = sched_get_priority_max(policy);
    if (minimum == -1 || maximum == -1) return false;
    sched_param parameters{};
    parameters.sched_priority = CThread::SchedulingPriority(priority, minimum, maximum);
    // Without explicit scheduling the new thread would take its creator's and ignore the priority
    // set here.
    pthread_attr_setinheritsched(&attributes, PTHREAD_EXPLICIT_SCHED);
    pthread_attr_setschedparam(&attributes, &parameters);
    return true;
}

}  // namespace

CThread::CThread(Priority priority) : m_priority(priority) {}

// Virtual calls no longer reach a subclass here, so a subclass that needs its own way of stopping
// must do so in its own destructor.
CThread::~CThread() { CThread::StopThread(); }

int CThread::SchedulingPriority(Priority priority, int minimum, int maximum) {
    switch (priority) {
        case kPriorityMinimum: return minimum;
        case kPriorityMiddle: return (minimum + maximum) / 2;
        case kPriorityMaximum: return maximum;
        // For a range of 15 to 47 a step is 32 / 6 = 5, so priority 4 gives 35. In a range
        // narrower than 6 the step is 0 and the result is the minimum.
        default: return std::min(maximum, minimum + ((maximum - minimum) / 6) * static_cast<int>(priority));
    }
}

SInt32 CThread::StartThread(void* argument) {
    if (argument == nullptr) argument = this;
    if (m_running) return S_OK;

    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    if (m_priority == kPriorityInherit) {
        pthread_attr_setinheritsched(&attributes, PTHREAD_INHERIT_SCHED);
    } else if (!setExplicitPriority(attributes, m_priority)) {
        // Starts again from fresh attributes, so nothing half set remains.
        pthread_attr_destroy(&attributes);
        pthread_attr_init(&attributes);
    }
    int created = pthread_create(&m_thread, &attributes, m_function, argument);
    if (created == EPERM) {
        // Not allowed to choose the scheduling: take the creator's.
        pthread_attr_setinheritsched(&attributes, PTHREAD_INHERIT_SCHED);
        created = pthread_create(&m_thread, &attributes, m_function, argument);
    }
    pthread_attr_destroy(&attributes);
    if (created != 0) return E_FAIL;
    m_running = true;
    m_release = false;
    m_started.Wait(CComSingleEvent::kInfinite);
    return S_OK;
}

SInt32 CThread::StopThread() {
    if (!m_running) return S_OK;
    m_release = true;
    pthread_join(m_thread, nullptr);
    m_running = false;
    return S_OK;
}

bool CThread::IsRelease() const { return m_release; }

}  // namespace tarnasync
