// The event pattern of the system: a subject calls its observers' event() in order when it raises. Observers
// registered at the front run before those registered at the end; an observer's exception never reaches the
// raiser. Subjects and observers are used on their owner's thread only.
#pragma once

#include <list>

#include "MacTypes.h"

namespace VelmorTarn {

class Observer;

class Subject {
public:
    Subject() = default;
    // Throws ETarnCode 1011 when the observer list and its count disagree (corrupted state); the list is freed
    // either way.
    virtual ~Subject() noexcept(false);
    Subject(const Subject&) = delete;
    Subject& operator=(const Subject&) = delete;

    // atEnd true appends, false puts the observer in front. Duplicates are kept; a null entry is counted.
    virtual void registerObserver(Observer* observer, bool atEnd);
    // Removes the first entry equal to the observer; an unknown observer changes nothing.
    virtual void deRegisterObserver(Observer* observer);

    void raiseEvent();
    // How many events the subject has raised, counted as each begins: what was learnt before the count moved
    // may have changed.
    UInt32 eventCount() const { return m_eventCount; }
    // Drops one reference; the subject deletes itself when the count reaches 0. A count of 0 does nothing.
    void Release();

protected:
    std::list<Observer*> m_callbacks;
    UInt32 m_observerCount = 0;
    UInt32 m_eventCount = 0;

private:
    void debugListNode();

    UInt32 m_refCount = 1;
    [[maybe_unused]] UInt32 m_guard = 0xA5A5A5A5;
};

class Observer {
public:
    Observer(Subject* subject, bool atEnd) : m_subject(subject) {
        if (m_subject != nullptr) m_subject->registerObserver(this, atEnd);
    }
    virtual ~Observer();
    Observer(const Observer&) = delete;
    Observer& operator=(const Observer&) = delete;

    void setSubject(Subject* subject, bool atEnd) {
        if (m_subject != nullptr) m_subject->deRegisterObserver(this);
        m_subject = subject;
        if (m_subject != nullptr) m_subject->registerObserver(this, atEnd);
    }
    Subject* getSubject() const { return m_subject; }

    virtual void event() = 0;

private:
    friend class Subject;
    Subject* m_subject;
};

}  // namespace VelmorTarn
