// The shape of the library's queueing workers: a thread woken by an event that takes queued items one by one and
// does one piece of work for each, outside the queue's lock. Subclasses say what an item's work is and what
// queuing an item records. Stopping asks for the stop, wakes the thread and joins it; the thread ends without
// another pass, and what is still queued is dropped. A subclass stops the thread in its own destructor, before its
// Process can no longer be called.
#pragma once

#include <deque>

#include "CCriticalSection.h"
#include "CThread.h"
#include "TarnAsyncInterfaces.h"

namespace tarnasync {

template <class Item>
class CQueueWorkerThread : public CThread {
public:
    explicit CQueueWorkerThread(Priority priority) : CThread(priority) { m_function = &ThreadProc; }
    ~CQueueWorkerThread() override { CQueueWorkerThread::StopThread(); }

    SInt32 StopThread() override {
        if (!m_running) return S_OK;
        m_release = true;
        m_wake.SetEvent();
        if (pthread_join(m_thread, nullptr) != 0) {
            m_release = false;
            return E_FAIL;
        }
        m_running = false;
        CCriticalSectionLocker lock(m_queueLock);
        m_queue.clear();
        return S_OK;
    }

    // True when nothing is queued and no item's work is running.
    bool IsIdle() {
        CCriticalSectionLocker lock(m_queueLock);
        return m_queue.empty() && !m_busy;
    }

    // The number of queued items equal to the given one.
    UInt32 CountQueued(const Item& item) {
        CCriticalSectionLocker lock(m_queueLock);
        UInt32 count = 0;
        for (const Item& queued : m_queue) count += queued == item ? 1 : 0;
        return count;
    }

protected:
    // Appends the item unless a stop was requested, then wakes the thread.
    void Enqueue(Item item) {
        {
            CCriticalSectionLocker lock(m_queueLock);
            if (!IsRelease()) {
                OnQueued(item);
                m_queue.push_back(item);
            }
        }
        m_wake.SetEvent();
    }

    // Under the queue's lock, as the item is queued.
    virtual void OnQueued(const Item& item) { (void)item; }
    // The item's work, outside the queue's lock.
    virtual void Process(Item item) = 0;

private:
    static void* ThreadProc(void* argument) {
        auto* self = static_cast<CQueueWorkerThread*>(argument);
        // The wake event is cleared before the starter goes on, so an item queued as soon as StartThread returns
        // is never lost to a late reset.
        self->m_wake.ResetEvent();
        self->SignalStarted();
        for (;;) {
            const UInt32 woken = self->m_wake.Wait(CComSingleEvent::kInfinite);
            self->m_wake.ResetEvent();
            if (self->IsRelease()) return nullptr;
            if (woken == CComSingleEvent::kSignalled) self->ProcessQueue();
        }
    }

    void ProcessQueue() {
        for (;;) {
            Item item;
            {
                CCriticalSectionLocker lock(m_queueLock);
                if (IsRelease()) {
                    m_queue.clear();
                    return;
                }
                if (m_queue.empty()) return;
                item = m_queue.front();
                m_queue.pop_front();
                m_busy = true;
            }
            Process(item);
            CCriticalSectionLocker lock(m_queueLock);
            m_busy = false;
        }
    }

    CCriticalSection m_queueLock;
    CComSingleEvent m_wake;
    std::deque<Item> m_queue;
    bool m_busy = false;  // an item's work is running
};

}  // namespace tarnasync
