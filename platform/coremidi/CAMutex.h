// The MIDI driver SDK's named mutex. A thread enters it only when it does not own it already (Lock answers
// whether this call took it), and only the scope that took it lets it go, which Locker does.
#pragma once

#include <atomic>
#include <mutex>
#include <thread>

class CAMutex {
public:
    explicit CAMutex(const char* name) : m_name(name) {}
    CAMutex(const CAMutex&) = delete;
    CAMutex& operator=(const CAMutex&) = delete;

    // Takes the mutex unless this thread owns it; true when this call took it.
    bool Lock();
    void Unlock();
    bool IsOwner() const { return m_owner.load() == std::this_thread::get_id(); }
    const char* Name() const { return m_name; }

    class Locker {
    public:
        explicit Locker(CAMutex& mutex) : m_mutex(mutex), m_needsRelease(mutex.Lock()) {}
        ~Locker() {
            if (m_needsRelease) m_mutex.Unlock();
        }
        Locker(const Locker&) = delete;
        Locker& operator=(const Locker&) = delete;

    private:
        CAMutex& m_mutex;
        bool m_needsRelease;
    };

private:
    const char* m_name;
    std::mutex m_mutex;
    std::atomic<std::thread::id> m_owner{};
};
