// A recursive lock: the thread that holds it may enter again and leaves as often as it entered.
#pragma once

#include <pthread.h>

namespace tarnasync {

class CCriticalSection {
public:
    CCriticalSection();
    virtual ~CCriticalSection();
    CCriticalSection(const CCriticalSection&) = delete;
    CCriticalSection& operator=(const CCriticalSection&) = delete;

    void Enter();
    // True when the lock was taken.
    bool TryEnter();
    void Leave();

private:
    pthread_mutex_t m_mutex;
    pthread_mutexattr_t m_attributes;
};

// Holds a critical section for the life of a scope.
class CCriticalSectionLocker {
public:
    explicit CCriticalSectionLocker(CCriticalSection& section) : m_section(section) { m_section.Enter(); }
    ~CCriticalSectionLocker() { m_section.Leave(); }
    CCriticalSectionLocker(const CCriticalSectionLocker&) = delete;
    CCriticalSectionLocker& operator=(const CCriticalSectionLocker&) = delete;

private:
    CCriticalSection& m_section;
};

}  // namespace tarnasync
