#include "UMouseTracking.h"

#include <algorithm>
#include <deque>

#include <QCoreApplication>

#include "Answerer.h"
#include "QDPorts.h"
#include "detail/HeldWindowEvents.h"

namespace {

struct MouseState {
    Point where = {0, 0};
    bool down = false;
    bool press = false;  // a press that waits for the one tracked before it to end
};

MouseState& current() {
    static MouseState state;
    return state;
}

// States a test queued.
std::deque<MouseState>& queued() {
    static std::deque<MouseState> states;
    return states;
}

// States the windows reported during tracking passes and no call has taken yet, in the order they came.
std::deque<MouseState>& reported() {
    static std::deque<MouseState> states;
    return states;
}

// True while a tracking pass takes the window events in.
bool& collecting() {
    static bool flag = false;
    return flag;
}

bool pressWaits() {
    return std::any_of(reported().begin(), reported().end(), [](const MouseState& s) { return s.press; });
}

// A pass takes the mouse's events in; keys, menu choices and requests to close wait for the click to end.
void takeWindowEvents() {
    const detail::StCommandsHeld commandsWait;
    struct Collecting {
        bool before = collecting();
        Collecting() { collecting() = true; }
        ~Collecting() { collecting() = before; }
        Collecting(const Collecting&) = delete;
        Collecting& operator=(const Collecting&) = delete;
    } scope;
    QCoreApplication::processEvents();
}

void advance() {
    if (!queued().empty()) {
        current() = queued().front();
        queued().pop_front();
        return;
    }
    if (reported().empty() && QCoreApplication::instance() != nullptr) {
        takeWindowEvents();
    }
    if (!reported().empty()) {
        // A waiting press stays for its own tracking: the press before it was released.
        if (reported().front().press) {
            current().down = false;
            return;
        }
        current() = reported().front();
        reported().pop_front();
        return;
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

void TarnPPMouseMoved(Point global, bool buttonDown) {
    // During a pass, and behind a press still waiting, the state takes its turn; otherwise it is the mouse now,
    // and what an ended tracking left untaken is past.
    if (collecting() || pressWaits()) {
        reported().push_back({global, buttonDown, false});
        return;
    }
    reported().clear();
    current() = {global, buttonDown, false};
}

bool TarnPPMousePressed(Point global, bool askedBefore) {
    if (collecting()) {
        if (!askedBefore) reported().push_back({global, true, true});
        return false;
    }
    // The states before this press belong to presses before it; those after it are this press's own.
    const auto press = std::find_if(reported().begin(), reported().end(), [](const MouseState& s) { return s.press; });
    reported().erase(reported().begin(), press == reported().end() ? press : press + 1);
    current() = {global, true, false};
    return true;
}

void TarnPPQueueMouse(Point global, bool buttonDown) { queued().push_back({global, buttonDown, false}); }

void TarnPPForgetQueuedMouse() {
    queued().clear();
    reported().clear();
}
