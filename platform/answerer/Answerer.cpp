#include "Answerer.h"

#include "Journal.h"
#include "PersonAnswers.h"

#include <deque>
#include <mutex>
#include <utility>

#include <QCoreApplication>
#include <QMetaObject>

namespace platform {
namespace {

struct Script {
    std::mutex lock;
    answerer::Mode mode = answerer::Mode::Scripted;
    std::deque<Answer> queued;
    std::vector<Question> asked;
    std::function<void(const Question&)> look;
};

Script& script() {
    static Script s;
    return s;
}

// The questions a person has open now (each a nested loop, the GUI thread's only), and what waits for their answers.
int g_openQuestions = 0;
std::vector<std::function<void()>>& waitingForAnswers() {
    static std::vector<std::function<void()>> waiting;
    return waiting;
}

// Once the last open question has its answer, what waited runs from the event loop, after the code that asked has
// gone on with the answer; where that code asks again first, it waits for that answer too.
void runWhatWaited() {
    if (g_openQuestions > 0 || QCoreApplication::instance() == nullptr) return;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [] {
            std::vector<std::function<void()>> waited;
            waited.swap(waitingForAnswers());
            for (std::function<void()>& then : waited) AfterTheOpenQuestions(std::move(then));
        },
        Qt::QueuedConnection);
}

class OpenQuestion {
public:
    OpenQuestion() { ++g_openQuestions; }
    ~OpenQuestion() {
        --g_openQuestions;
        if (!waitingForAnswers().empty()) runWhatWaited();
    }
    OpenQuestion(const OpenQuestion&) = delete;
    OpenQuestion& operator=(const OpenQuestion&) = delete;
};

}  // namespace

Answer Ask(const Question& question) {
    if (question.kind == QuestionKind::Alert) {
        detail::journal(question.caption,
                        question.detail.empty() ? question.text : question.text + "\n" + question.detail);
    }
    Script& s = script();
    std::function<void(const Question&)> look;
    {
        std::lock_guard<std::mutex> hold(s.lock);
        s.asked.push_back(question);
        look = s.look;
    }
    // Outside the lock: the look may read what was asked.
    if (look) look(question);
    {
        std::lock_guard<std::mutex> hold(s.lock);
        if (s.mode == answerer::Mode::Scripted) {
            if (s.queued.empty()) return Answer::button(question.cancelChoice);
            Answer next = s.queued.front();
            s.queued.pop_front();
            return next;
        }
    }
    // A person's answer runs a nested event loop: never under the lock, so a question asked from inside it works.
    const OpenQuestion open;
    return detail::askPerson(question);
}

void CloseTheOpenQuestionsThen(std::function<void()> then) {
    if (g_openQuestions > 0) detail::closePersonQuestions();
    AfterTheOpenQuestions(std::move(then));
}

void AfterTheOpenQuestions(std::function<void()> then) {
    if (!then) return;
    if (g_openQuestions == 0) {
        then();
        return;
    }
    waitingForAnswers().push_back(std::move(then));
}

void DismissMenu(const void* menu) {
    if (menu != nullptr) detail::dismissPersonMenu(menu);
}

void Tell(const std::string& caption, const std::string& text) { detail::journal(caption, text); }

namespace answerer {

void setMode(Mode m) {
    std::lock_guard<std::mutex> hold(script().lock);
    script().mode = m;
}

Mode mode() {
    std::lock_guard<std::mutex> hold(script().lock);
    return script().mode;
}

void queue(Answer answer) {
    std::lock_guard<std::mutex> hold(script().lock);
    script().queued.push_back(std::move(answer));
}

std::size_t pending() {
    std::lock_guard<std::mutex> hold(script().lock);
    return script().queued.size();
}

const std::vector<Question>& asked() { return script().asked; }

void whenAsked(std::function<void(const Question&)> look) {
    std::lock_guard<std::mutex> hold(script().lock);
    script().look = std::move(look);
}

void reset() {
    std::lock_guard<std::mutex> hold(script().lock);
    script().queued.clear();
    script().asked.clear();
    script().look = nullptr;
}

}  // namespace answerer
}  // namespace platform
