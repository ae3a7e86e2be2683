/*
 * Runs a worker task around its own run loop and passes control between it and its owner. Start
 * and Stop act on the owner's side, Body and StopPerform on the task's. The start-up queue reports
 * the set-up result, the command queue releases the task at the end, and the termination queue
 * tells Stop that the task is gone. Start must fill the callbacks, queues and stop source before
 * it creates the task, because Body relies on them from its start.
 */
#include "RunLoopTask.h"

#include <cstdint>
#include <cstdio>

#include "MacErrors.h"
#include "TarnRunLoopClock.h"

namespace tarnasync {

namespace {

// Messages of the task's queues.
constexpr std::uintptr_t kTaskStarted = 2001;
constexpr std::uintptr_t kTaskTerminate = 1001;

// How long a stop waits for the task before it says so; it then waits on.
constexpr Duration kTaskStopWait = 500 * kDurationMillisecond;

void* word(std::uintptr_t value) { return reinterpret_cast<void*>(value); }

}  // namespace

RunLoopTask::RunLoopTask(const char* name, CFStringRef mode, CFTimeInterval interval)
    : m_name(name), m_mode(mode), m_interval(interval) {}

RunLoopTask::~RunLoopTask() { Stop(); }

OSStatus RunLoopTask::Start(SetUp setUp, TearDown tearDown) {
    // A second Start while the task runs reports success without effect: the new callbacks are
    // dropped.
    if (m_task != nullptr) return noErr;
    m_setUp = std::move(setUp);
    m_tearDown = std::move(tearDown);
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
    if (result == noErr) result = MPCreateTask(&Body, this, 0, m_terminationQueue, nullptr, nullptr, 0, &m_task);
    if (result == noErr) {
        void* message = nullptr;
        void* started = nullptr;
        result = MPWaitOnQueue(m_startupQueue, &message, &started, nullptr, kDurationForever);
        // The status travels in a pointer-sized message word; going through intptr_t keeps its
        // sign, so -108 arrives as -108.
        if (result == noErr) result = static_cast<OSStatus>(reinterpret_cast<std::intptr_t>(started));
    }
    // After a failed set-up the task still lives, waiting for the terminate message, so Stop has
    // to end it. Stop also copes with queues that were not created.
    if (result != noErr) Stop();
    return result;
}

void RunLoopTask::Stop() {
    if (m_task != nullptr) {
        // Signalling only marks the source as pending; a sleeping loop needs the wake-up to notice
        // it.
        if (m_stopSource != nullptr) CFRunLoopSourceSignal(m_stopSource);
        if (m_loop != nullptr) CFRunLoopWakeUp(m_loop);
        const OSStatus posted = MPNotifyQueue(m_commandQueue, word(kTaskTerminate), nullptr, nullptr);
        OSStatus ended =
            posted == noErr ? MPWaitOnQueue(m_terminationQueue, nullptr, nullptr, nullptr, kTaskStopWait) : posted;
        if (ended != noErr) {
            std::fprintf(stderr, "TarnAsync: the %s did not stop within 500 ms (%d); waiting for it\n", m_name,
                         static_cast<int>(ended));
            if (posted != noErr) MPNotifyQueue(m_commandQueue, word(kTaskTerminate), nullptr, nullptr);
            MPWaitOnQueue(m_terminationQueue, nullptr, nullptr, nullptr, kDurationForever);
        }
        m_task = nullptr;
    }
    if (m_stopSource != nullptr) {
        CFRunLoopSourceInvalidate(m_stopSource);
        CFRelease(m_stopSource);
        m_stopSource = nullptr;
    }
    // The queues go only after the task has ended: Body waits on the command queue, and its end is
    // reported on the termination queue.
    for (MPQueueID* queue : {&m_startupQueue, &m_commandQueue, &m_terminationQueue}) {
        if (*queue != nullptr) MPDeleteQueue(*queue);
        *queue = nullptr;
    }
    m_loop = nullptr;
    m_stop = false;
}

void RunLoopTask::StopPerform(void* info) { static_cast<RunLoopTask*>(info)->m_stop = true; }

OSStatus RunLoopTask::Body(void* parameter) {
    auto* self = static_cast<RunLoopTask*>(parameter);
    CFRunLoopRef loop = CFRunLoopGetCurrent();
    // In virtual time this loop waits for the clock that the program moves instead of racing it ahead.
    TarnCFRunLoopSetFollowsClock(loop, true);
    const OSStatus setUp = self->m_setUp ? self->m_setUp(loop) : noErr;
    self->m_loop = loop;
    // Adding the source before the start-up message means that a Stop after Start finds it already
    // in the loop.
    CFRunLoopAddSource(loop, self->m_stopSource, self->m_mode);
    void* result = reinterpret_cast<void*>(static_cast<std::intptr_t>(setUp));
    if (MPNotifyQueue(self->m_startupQueue, word(kTaskStarted), result, nullptr) == noErr &&
        setUp == noErr) {
        while (!self->m_stop) CFRunLoopRunInMode(self->m_mode, self->m_interval, true);
    }
    if (setUp == noErr && self->m_tearDown) self->m_tearDown(loop);
    void* message = nullptr;
    OSStatus waited = noErr;
    // The run loop goes with its thread, so the task stays until Stop, which wakes that loop
    // before it posts, no longer needs it.
    do {
        waited = MPWaitOnQueue(self->m_commandQueue, &message, nullptr, nullptr, kDurationForever);
    } while (waited == noErr && message != word(kTaskTerminate));
    CFRunLoopRemoveSource(loop, self->m_stopSource, self->m_mode);
    return waited;
}

}  // namespace tarnasync
