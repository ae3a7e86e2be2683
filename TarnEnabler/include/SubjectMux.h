// A subject that re-raises the events of several member subjects, so that one observer can watch them all.
#pragma once

#include <list>

#include "Subject.h"

class SubjectMux : public VelmorTarn::Subject {
public:
    SubjectMux() = default;
    ~SubjectMux() noexcept(false) override;

    // Watches the member subject from its front (atEnd false) or its end.
    void addSubject(VelmorTarn::Subject* subject, bool atEnd);
    // Stops watching the first matching member; an unknown subject changes nothing.
    void removeSubject(VelmorTarn::Subject* subject);

    class MuxObserver : public VelmorTarn::Observer {
    public:
        MuxObserver(VelmorTarn::Subject* member, bool atEnd, SubjectMux* owner)
            : Observer(member, atEnd), m_owner(owner) {}
        void event() override { m_owner->raiseEvent(); }

    private:
        SubjectMux* m_owner;
    };

private:
    std::list<MuxObserver*> m_members;
};
