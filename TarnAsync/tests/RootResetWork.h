// Waiting for the root object's bus-reset worker, which no clock follower covers: it runs the device-list update
// queued by each reset notification on a thread of its own.
#pragma once

#include <chrono>
#include <thread>

#include "CTarnAsync.h"

namespace tarnasync {
struct CTarnAsyncTestAccess {
    // Waits (a generous real-time limit) until the root's worker has done the reset work queued so far.
    static bool WaitForResetWork(CTarnAsync& root) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!root.m_busResetThread.IsIdle()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::yield();
        }
        return true;
    }
};
}  // namespace tarnasync
