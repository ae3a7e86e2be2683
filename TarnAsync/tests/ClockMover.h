// Moves virtual time on from another thread until stopped, so a waiter on the test's thread (or a worker) sees
// its time run out: in virtual time a waiter never moves the clock itself.
#pragma once

#include <atomic>
#include <thread>

#include "PlatformClock.h"

namespace tarnasync::test {

class ClockMover {
public:
    ClockMover()
        : m_thread([this] {
              while (!m_stop) {
                  platform::Clock::advanceUs(1000);
                  std::this_thread::yield();
              }
          }) {}
    ~ClockMover() {
        m_stop = true;
        m_thread.join();
    }

private:
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

}  // namespace tarnasync::test
