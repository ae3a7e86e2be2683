#include "fwsim/bus/EventQueue.h"

#include "PlatformClock.h"

namespace fwsim {

UInt64 EventQueue::scheduleAtUs(UInt64 atUs, Event event) {
    const UInt64 id = m_nextId++;
    m_events.emplace(std::make_pair(atUs, id), std::move(event));
    if (m_onScheduled) m_onScheduled(atUs);
    return id;
}

UInt64 EventQueue::scheduleInMs(UInt64 delayMs, Event event) {
    return scheduleAtUs(platform::Clock::nowUs() + delayMs * 1000, std::move(event));
}

bool EventQueue::cancel(UInt64 id) {
    for (auto it = m_events.begin(); it != m_events.end(); ++it) {
        if (it->first.second == id) {
            m_events.erase(it);
            return true;
        }
    }
    return false;
}

void EventQueue::runDue() {
    if (m_running) return;
    struct Running {
        bool& flag;
        explicit Running(bool& f) : flag(f) { flag = true; }
        ~Running() { flag = false; }
    } running(m_running);
    while (!m_events.empty() && m_events.begin()->first.first <= platform::Clock::nowUs()) {
        Event event = std::move(m_events.begin()->second);
        m_events.erase(m_events.begin());
        event();
    }
}

UInt64 EventQueue::nextDueUs() const { return m_events.empty() ? ~UInt64{0} : m_events.begin()->first.first; }

}  // namespace fwsim
