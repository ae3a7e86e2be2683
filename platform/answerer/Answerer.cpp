#include "Answerer.h"

#include "Journal.h"
#include "PersonAnswers.h"

#include <deque>
#include <mutex>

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
    return detail::askPerson(question);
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
