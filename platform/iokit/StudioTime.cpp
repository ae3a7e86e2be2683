#include "StudioTime.h"

#include <mutex>
#include <set>

#include "CFRunLoop.h"
#include "MacTypes.h"
#include "fwsim/network/Network.h"

namespace iokitsim {

namespace {

// The times a timer is armed at, so that events due together share one; the timers' turns take theirs out.
struct ArmedTimes {
    std::mutex lock;
    std::set<UInt64> times;
};

struct StudioClock {
    fwsim::Network* network;
    ArmedTimes armed;
};

// One timer's turn: the time it was armed at.
struct Turn {
    StudioClock* clock;
    UInt64 atUs;
};

void RunDueEvents(CFRunLoopTimerRef, void* info) {
    const Turn& turn = *static_cast<Turn*>(info);
    {
        std::lock_guard lock(turn.clock->armed.lock);
        turn.clock->armed.times.erase(turn.atUs);
    }
    fwsim::Network& network = *turn.clock->network;
    for (std::size_t c = 0; c < network.controllerCount(); ++c) network.controller(c).bus().runDueEvents();
}

void ForgetTurn(const void* info) { delete static_cast<const Turn*>(info); }

void Arm(StudioClock& clock, UInt64 atUs) {
    {
        std::lock_guard lock(clock.armed.lock);
        if (!clock.armed.times.insert(atUs).second) return;
    }
    CFRunLoopTimerContext context{0, new Turn{&clock, atUs}, nullptr, ForgetTurn, nullptr};
    // CFAbsoluteTime is the platform clock's time in seconds.
    CFRunLoopTimerRef timer =
        CFRunLoopTimerCreate(nullptr, static_cast<double>(atUs) / 1e6, 0, 0, 0, RunDueEvents, &context);
    CFRunLoopAddTimer(CFRunLoopGetMain(), timer, kCFRunLoopDefaultMode);
    CFRelease(timer);
}

}  // namespace

void KeepStudioTime(fwsim::Network& network) {
    // Kept for the life of the process, as the network is.
    auto* clock = new StudioClock{&network, {}};
    for (std::size_t c = 0; c < network.controllerCount(); ++c)
        network.controller(c).bus().events().setOnScheduled([clock](UInt64 atUs) { Arm(*clock, atUs); });
}

}  // namespace iokitsim
