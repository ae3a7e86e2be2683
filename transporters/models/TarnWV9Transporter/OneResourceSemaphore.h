// A semaphore that holds at most one resource: a release while the resource is free changes nothing, so wakes
// that come before the waiter takes the resource count once. The serial link's write handler wakes the receive
// thread with it, and the thread then handles the latest packet only.
#pragma once

#include <condition_variable>
#include <mutex>

class OneResourceSemaphore {
public:
    // Starts with its resource free (as a semaphore made with one resource).
    OneResourceSemaphore() = default;

    // Blocks until the resource is free, then takes it.
    void acquire() {
        std::unique_lock lock(m_mutex);
        m_freed.wait(lock, [this] { return m_available; });
        m_available = false;
    }
    // Takes the resource when it is free; false otherwise.
    bool tryAcquire() {
        std::lock_guard lock(m_mutex);
        const bool taken = m_available;
        m_available = false;
        return taken;
    }
    void release() {
        {
            std::lock_guard lock(m_mutex);
            m_available = true;
        }
        m_freed.notify_one();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_freed;
    bool m_available = true;
};
