// For studio tests whose WV9 transporter runs its threads: the network's clock moves a millisecond at a time and
// the enabler's run loop (this thread's) handles what the threads posted, until a condition holds.
#pragma once

#include <functional>
#include <thread>

#include "CFRunLoop.h"
#include "fwsim/testing/SimNetwork.h"

namespace tarn_test {

// False when `done` never holds within a minute of virtual time.
inline bool SettleWhileThreadsWork(fwsim::SimNetwork& net, const std::function<bool()>& done) {
    constexpr UInt32 kLimitMs = 60000;
    for (UInt32 ms = 0; ms < kLimitMs; ++ms) {
        if (done()) return true;
        net.advanceMs(1);
        CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, false);
        std::this_thread::yield();
    }
    return done();
}

}  // namespace tarn_test
