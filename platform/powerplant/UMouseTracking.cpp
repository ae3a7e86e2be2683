#include "UMouseTracking.h"

#include <deque>

#include <QCoreApplication>

#include "Answerer.h"
#include "QDPorts.h"

namespace {

struct MouseState {
    Point where = {0, 0};
    bool down = false;
};

MouseState& current() {
    static MouseState state;
    return state;
}

std::deque<MouseState>& queued() {
    static std::deque<MouseState> states;
    return states;
}

void advance() {
    if (!queued().empty()) {
        current() = queued().front();
        queued().pop_front();
        return;
    }
    if (QCoreApplication::instance() != nullptr) {
        QCoreApplication::processEvents();
    }
    // Without a person (scripted answers: tests, screenshots) nobody will release the button on the screen:
    // once the queue is used up the press ends instead of waiting.
    if (platform::answerer::mode() == platform::answerer::Mode::Scripted) {
        current().down = false;
    }
}

}  // namespace

Boolean StillDown() {
    advance();
    return current().down;
}

Boolean Button() { return current().down; }

void GetGlobalMouse(Point* mouseGlobal) {
    if (mouseGlobal != nullptr) {
        *mouseGlobal = current().where;
    }
}

void GetMouse(Point* mouseLocal) {
    if (mouseLocal == nullptr) {
        return;
    }
    *mouseLocal = current().where;
    GlobalToLocal(mouseLocal);
}

UInt32 GetDblTime() { return 30; }

void TarnPPMouseMoved(Point global, bool buttonDown) { current() = {global, buttonDown}; }

void TarnPPQueueMouse(Point global, bool buttonDown) { queued().push_back({global, buttonDown}); }

void TarnPPForgetQueuedMouse() { queued().clear(); }
