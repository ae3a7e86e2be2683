#include "EnablerLoan.h"

#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "TarnRunLoopPost.h"

namespace VelmorTarn {

namespace {

// Who holds the enabler's objects, how many times over, and the refused turns' work.
struct Holding {
    std::mutex mutex;
    std::condition_variable given;
    std::thread::id holder;
    unsigned depth = 0;
    std::vector<std::pair<CFRunLoopSourceRef, std::function<void()>>> waiting;  // the sources retained
};

// Never destroyed: a worker the program gave up waiting for may give the objects back during exit.
Holding& holding() {
    static Holding* const state = new Holding;
    return *state;
}

bool freeForThisThread(const Holding& state) {
    return state.depth == 0 || state.holder == std::this_thread::get_id();
}

void take(Holding& state) {
    state.holder = std::this_thread::get_id();
    ++state.depth;
}

// Gives one hold back; the last one hands over the work that waited, to be posted once the lock is free.
void giveBack(Holding& state) {
    std::vector<std::pair<CFRunLoopSourceRef, std::function<void()>>> waited;
    {
        std::lock_guard lock(state.mutex);
        if (--state.depth != 0) return;
        state.holder = {};
        waited.swap(state.waiting);
        state.given.notify_all();
    }
    for (auto& [source, work] : waited) {
        TarnRunLoopSourcePost(source, std::move(work));  // dropped when the source has gone meanwhile
        CFRelease(source);
    }
}

}  // namespace

EnablerLoan::EnablerLoan() {
    Holding& state = holding();
    std::unique_lock lock(state.mutex);
    state.given.wait(lock, [&state] { return freeForThisThread(state); });
    take(state);
}

EnablerLoan::~EnablerLoan() { giveBack(holding()); }

EnablerTurn::EnablerTurn(CFRunLoopSourceRef source, std::function<void()> again) {
    Holding& state = holding();
    std::lock_guard lock(state.mutex);
    m_taken = freeForThisThread(state);
    if (m_taken) {
        take(state);
    } else if (source != nullptr) {
        CFRetain(source);
        state.waiting.emplace_back(source, std::move(again));
    }
}

EnablerTurn::~EnablerTurn() {
    if (m_taken) giveBack(holding());
}

}  // namespace VelmorTarn
