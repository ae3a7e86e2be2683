#include "ApplyPortNameChecks.h"

#include <vector>

#include "CRoutaDoc.h"
#include "TarnWrap.h"

namespace {

// After a successful load the computer's MIDI ports take their new names in CoreMIDI; the driver publishes them
// with some delay, so the check runs three times.
constexpr EventTimerInterval kPortNameChecks[] = {1.0, 3.0, 7.0};

CRoutaDoc::PortNameCheck sPortNameCheck = WrapMidiPortNamesCheckTimer;

// The port-name timers stay installed after they fired (the timer cannot go away inside its own callback); each
// new Apply removes those that fired before.
struct PortNameTimer {
    EventLoopTimerRef timer = nullptr;
    bool fired = false;
};
std::vector<PortNameTimer>& PortNameTimers() {
    static std::vector<PortNameTimer> timers;
    return timers;
}

void PortNameTimerFired(EventLoopTimerRef timer, void* document) {
    for (PortNameTimer& t : PortNameTimers()) {
        if (t.timer == timer) t.fired = true;
    }
    CRoutaDoc::midiPortNamesCheckTimer(timer, static_cast<CRoutaDoc*>(document));
}

}  // namespace

void InstallPortNameChecks(CRoutaDoc* document) {
    auto& timers = PortNameTimers();
    std::erase_if(timers, [](const PortNameTimer& t) {
        if (t.fired) RemoveEventLoopTimer(t.timer);
        return t.fired;
    });
    for (EventTimerInterval delay : kPortNameChecks) {
        EventLoopTimerRef timer = nullptr;
        if (InstallEventLoopTimer(GetCurrentEventLoop(), delay, 0, PortNameTimerFired, document, &timer) == noErr) {
            timers.push_back({timer, false});
        }
    }
}

void RemovePortNameChecks() {
    for (const PortNameTimer& t : PortNameTimers()) RemoveEventLoopTimer(t.timer);
    PortNameTimers().clear();
}

void CRoutaDoc::SetPortNameCheck(PortNameCheck check) {
    sPortNameCheck = check != nullptr ? check : WrapMidiPortNamesCheckTimer;
}

void CRoutaDoc::midiPortNamesCheckTimer(EventLoopTimerRef, CRoutaDoc*) { sPortNameCheck(); }
