/*
 * Pins down how a Subject calls its observers: in which order, what happens when one throws,
 * leaves or is null, and how either side may die first. A Recorder registers itself through the
 * Observer constructor, and each event appends its name to a log that the recorders of a test
 * share, so the log shows both the order and the number of calls. Subject and observer point at
 * each other, so whichever is destroyed first has to detach itself from the other. The last test
 * chains subjects through a SubjectMux, which observes its members and is itself observed.
 */
#include "Subject.h"

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SubjectMux.h"

using VelmorTarn::Observer;
using VelmorTarn::Subject;

namespace {

struct Recorder : Observer {
    Recorder(Subject* s, bool atEnd, std::vector<std::string>* events, std::string observerName)
        : Observer(s, atEnd), log(events), name(std::move(observerName)) {}
    void event() override {
        log->push_back(name);
        // Runs after the name is logged, so an observer that throws or deletes itself still leaves
        // its entry. Nothing may follow this call, since the recorder may no longer exist.
        if (action) action();
    }
    // Not owned; the vector has to outlive the recorder.
    std::vector<std::string>* log;
    std::string name;
    std::function<void()> action;
};

// Lets a test corrupt the observer count, which only broken code could do.
struct CorruptibleSubject : Subject {
    // Raises the count without adding an entry, so that the count and the list disagree when the
    // destructor compares them.
    void corruptCount() { ++m_observerCount; }
};

// Returns what the callable prints to stdout. An exception leaving it would skip the second call
// and keep stdout redirected, so a test that expects one catches it inside the callable.
std::string captured(const std::function<void()>& run) {
    testing::internal::CaptureStdout();
    run();
    return testing::internal::GetCapturedStdout();
}

}  // namespace

TEST(Subject, FrontRegisteredObserversRunFirstThenRegistrationOrder) {
    Subject subject;
    std::vector<std::string> log;
    Recorder a(&subject, true, &log, "A");
    Recorder b(&subject, true, &log, "B");
    // The false puts C at the front, ahead of A and B, although it registers last.
    Recorder c(&subject, false, &log, "C");
    subject.raiseEvent();
    EXPECT_EQ(log, (std::vector<std::string>{"C", "A", "B"}));
}

TEST(Subject, AThrowingObserverIsReportedAndTheOthersStillRun) {
    Subject subject;
    std::vector<std::string> log;
    Recorder a(&subject, true, &log, "A");
    Recorder b(&subject, true, &log, "B");
    Recorder c(&subject, true, &log, "C");
    Recorder d(&subject, true, &log, "D");
    // The three throws cover the three reports: a status code, a standard exception with its text,
    // and a type that is neither. D, which does not throw, shows that the walk goes on to the end.
    a.action = [] { throw ETarnCode(1014); };
    b.action = [] { throw std::runtime_error("boom"); };
    c.action = [] { throw 3.5; };
    const std::string out = captured([&] { subject.raiseEvent(); });
    EXPECT_EQ(log, (std::vector<std::string>{"A", "B", "C", "D"}));
    // The type name in B's report is built with typeid because its spelling depends on the
    // compiler.
    const std::string expected = std::string("Subject::raiseEvent: Uncaught exception in observer. status = 1014\n") +
                                 "Subject::raiseEvent: Uncaught exception in observer (boom Observer type " +
                                 typeid(Observer*).name() + ")\n" + "Subject::raiseEvent: Uncaught exception.\n";
    EXPECT_EQ(out, expected);
}

TEST(Subject, AnObserverMayDeregisterOrDestroyItselfDuringItsEvent) {
    Subject subject;
    std::vector<std::string> log;
    Recorder a(&subject, true, &log, "A");
    auto* b = new Recorder(&subject, true, &log, "B");
    Recorder c(&subject, true, &log, "C");
    a.action = [&] { subject.deRegisterObserver(&a); };
    b->action = [&] { delete b; };
    subject.raiseEvent();
    // The first raise logs A, B and C; A and B leave during their own events, so this one adds
    // only C.
    subject.raiseEvent();
    EXPECT_EQ(log, (std::vector<std::string>{"A", "B", "C", "C"}));
}

TEST(Subject, DeregisterRemovesTheFrontmostEntryAndIgnoresStrangers) {
    Subject subject;
    std::vector<std::string> log;
    Recorder a(&subject, true, &log, "A");
    Recorder stranger(nullptr, true, &log, "S");
    subject.registerObserver(&a, false);  // A twice: front and end
    subject.deRegisterObserver(&stranger);
    subject.raiseEvent();
    EXPECT_EQ(log.size(), 2u);
    // Takes out one of A's two entries, so the next raise adds one line: 2 + 1 = 3.
    subject.deRegisterObserver(&a);
    subject.raiseEvent();
    EXPECT_EQ(log.size(), 3u);
}

TEST(Subject, NullObserversAreCountedReportedAndSkipped) {
    Subject subject;
    std::vector<std::string> log;
    const std::string out = captured([&] {
        subject.registerObserver(nullptr, true);
        // Destroyed when the callable ends, while the subject and the log, both declared outside
        // it, are still alive.
        Recorder a(&subject, true, &log, "A");
        subject.raiseEvent();
        subject.deRegisterObserver(nullptr);
    });
    EXPECT_EQ(out, "debugListNode() pObserver = nil\ndebugListNode() pObserver = nil\n");
    EXPECT_EQ(log, (std::vector<std::string>{"A"}));
}

TEST(Subject, ReleaseDuringARaiseDeletesTheSubjectWhenTheRaiseEnds) {
    auto* subject = new Subject;
    std::vector<std::string> log;
    Recorder a(subject, true, &log, "A");
    Recorder b(subject, true, &log, "B");
    // Comes in the middle of the walk. Deleting the subject at once would destroy the list that
    // still has B in it, so the deletion has to wait for the end of the raise.
    a.action = [&] { subject->Release(); };
    subject->raiseEvent();  // deleted here, after B ran
    EXPECT_EQ(log, (std::vector<std::string>{"A", "B"}));
    // Both recorders outlive the subject, so their back pointers have to be cleared or their
    // destructors would reach into freed memory.
    EXPECT_EQ(a.getSubject(), nullptr);
    EXPECT_EQ(b.getSubject(), nullptr);
}

TEST(Subject, DestroyingASubjectDetachesItsObservers) {
    std::vector<std::string> log;
    auto* subject = new Subject;
    auto* a = new Recorder(subject, true, &log, "A");
    delete subject;
    EXPECT_EQ(a->getSubject(), nullptr);
    delete a;  // must not touch the dead subject
}

TEST(Subject, ACorruptedCountMakesTheDestructorThrow1011) {
    auto* subject = new CorruptibleSubject;
    subject->corruptCount();
    ETarnCode code = 0;
    const std::string out = captured([&] {
        try {
            // The exception can be caught only if the destructor is declared as able to throw;
            // destructors are noexcept by default, and the program would end here. The implicit
            // destructor of CorruptibleSubject takes over the base's exception specification.
            delete subject;
        } catch (ETarnCode thrown) {
            code = thrown;
        }
    });
    EXPECT_EQ(code, 1011);
    EXPECT_NE(out.find("Enabler Error! Subject::~Subject() size of m_callbacks is invalid.\n"), std::string::npos);
}

TEST(SubjectMux, ForwardsEachRaiseOfEveryMemberUntilRemoved) {
    Subject first;
    Subject second;
    std::vector<std::string> log;
    {
        SubjectMux mux;
        Recorder watcher(&mux, true, &log, "M");
        mux.addSubject(&first, true);
        mux.addSubject(&second, false);
        first.raiseEvent();
        second.raiseEvent();
        EXPECT_EQ(log.size(), 2u);
        // From here on only the second subject is forwarded: the count stays at 2 after the first
        // one raises and goes to 3 after the second.
        mux.removeSubject(&first);
        first.raiseEvent();
        EXPECT_EQ(log.size(), 2u);
        second.raiseEvent();
        EXPECT_EQ(log.size(), 3u);
    }
    second.raiseEvent();  // the mux detached itself when it died
    EXPECT_EQ(log.size(), 3u);
}
