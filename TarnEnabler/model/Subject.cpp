/*
 * Delivers events from a Subject to the Observers in its m_callbacks list and unlinks the two when
 * either goes: a dying Observer takes itself off the list, a dying Subject clears its observers'
 * m_subject. Changes to the list keep m_observerCount in step, because the destructor compares the
 * two. A SubjectMux follows several subjects through MuxObservers that it creates and deletes
 * itself.
 */
#include "Subject.h"

#include <exception>
#include <typeinfo>

#include "ETarnException.h"
#include "SubjectMux.h"
#include "TarnTrace.h"

namespace VelmorTarn {

// The noexcept(false) lets the raise below leave the destructor; a destructor is otherwise
// noexcept and the program would terminate.
Subject::~Subject() noexcept(false) {
    if (m_callbacks.size() != m_observerCount) {
        TarnTrace("Enabler Error! Subject::~Subject() size of m_callbacks is invalid.\n");
        raise<ETarnParamError>();
    }
    for (Observer* observer : m_callbacks) {
        // Otherwise ~Observer() would later call deRegisterObserver() on a subject that is gone.
        if (observer != nullptr) observer->m_subject = nullptr;
    }
}

void Subject::registerObserver(Observer* observer, bool atEnd) {
    if (atEnd) {
        m_callbacks.push_back(observer);
    } else {
        m_callbacks.push_front(observer);
    }
    ++m_observerCount;
    for (Observer* entry : m_callbacks) {
        if (entry == nullptr) debugListNode();
    }
}

// Removes the first matching entry, so an observer registered twice stays on the list once. An
// unknown observer changes nothing, the count included.
void Subject::deRegisterObserver(Observer* observer) {
    for (auto it = m_callbacks.begin(); it != m_callbacks.end(); ++it) {
        if (*it == observer) {
            m_callbacks.erase(it);
            --m_observerCount;
            return;
        }
    }
}

// Needs a reference held by someone: from a count of 0 it would rise to 1, and the closing
// Release() would delete the subject.
void Subject::raiseEvent() {
    ++m_refCount;  // keeps the subject alive even if an observer releases its owner's reference
    ++m_eventCount;
    auto it = m_callbacks.begin();
    while (it != m_callbacks.end()) {
        Observer* observer = *it;
        ++it;  // read the next link first: the observer may deregister or destroy itself
        if (observer == nullptr) continue;
        try {
            observer->event();
        } catch (ETarnCode status) {
            TarnTrace("Subject::raiseEvent: Uncaught exception in observer. status = %ld\n", status);
        } catch (const std::exception& e) {
            TarnTrace("Subject::raiseEvent: Uncaught exception in observer (%s Observer type %s)\n", e.what(),
                      typeid(Observer*).name());
        } catch (...) {
            TarnTrace("Subject::raiseEvent: Uncaught exception.\n");
        }
    }
    // This may delete the subject, so nothing after it may touch a member. The catch blocks make
    // sure an observer's exception does not skip it.
    Release();
}

void Subject::Release() {
    if (m_refCount == 0) return;
    if (--m_refCount == 0) delete this;
}

void Subject::debugListNode() { TarnTrace("debugListNode() pObserver = nil\n"); }

Observer::~Observer() {
    if (m_subject != nullptr) m_subject->deRegisterObserver(this);
}

}  // namespace VelmorTarn

SubjectMux::~SubjectMux() noexcept(false) {
    for (MuxObserver* member : m_members) delete member;
    m_members.clear();
}

void SubjectMux::addSubject(VelmorTarn::Subject* subject, bool atEnd) {
    auto* member = new MuxObserver(subject, atEnd, this);
    try {
        m_members.push_back(member);
    } catch (...) {
        delete member;
    }
}

void SubjectMux::removeSubject(VelmorTarn::Subject* subject) {
    for (auto it = m_members.begin(); it != m_members.end(); ++it) {
        if ((*it)->getSubject() == subject) {
            MuxObserver* member = *it;
            m_members.erase(it);
            delete member;
            return;
        }
    }
}
