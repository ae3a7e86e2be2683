// Future events of a simulated bus: what a device does later on its own (leaves and rejoins the bus after a
// reboot, a register that turns ready after a while). Events are kept in time order on the platform clock and
// run when time has reached them, never from threads or real sleeps. The bus runs what is due whenever it is
// entered from outside (a transaction, a submitted or completed command, a reset); tests move virtual time on
// and run what became due with SimNetwork::advanceMs. A network that keeps its own time (the studio of a
// program started by hand) is told of each event as it is scheduled, so that it can enter the bus then.
#pragma once

#include <functional>
#include <map>
#include <utility>

#include "MacTypes.h"

namespace fwsim {

class EventQueue {
public:
    using Event = std::function<void()>;
    // Told the time (platform clock, microseconds) of each event as it is scheduled.
    using Scheduled = std::function<void(UInt64 atUs)>;

    // Runs `event` once the clock reaches atUs (microseconds of the platform clock). Events due at the same
    // time run in the order they were scheduled. The id can cancel the event.
    UInt64 scheduleAtUs(UInt64 atUs, Event event);
    // delayMs milliseconds from now.
    UInt64 scheduleInMs(UInt64 delayMs, Event event);
    // False when the event has run or was cancelled already.
    bool cancel(UInt64 id);

    // Runs every event whose time has come, in time order, including events that running ones schedule for
    // a time already reached. A call made while events are running returns at once (no nesting).
    void runDue();

    std::size_t pendingCount() const { return m_events.size(); }
    // The time of the next event, or ~0 when none is pending.
    UInt64 nextDueUs() const;
    // Who is told of every event scheduled from now on (nobody by default).
    void setOnScheduled(Scheduled told) { m_onScheduled = std::move(told); }

private:
    // Key: (time, sequence number), so equal times keep their order.
    std::map<std::pair<UInt64, UInt64>, Event> m_events;
    UInt64 m_nextId = 1;
    bool m_running = false;
    Scheduled m_onScheduled;
};

}  // namespace fwsim
