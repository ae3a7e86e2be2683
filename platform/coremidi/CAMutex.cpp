/*
 * Records the owning thread, so a nested Lock answers false instead of deadlocking.
 */
#include "CAMutex.h"

bool CAMutex::Lock() {
    if (IsOwner()) return false;
    m_mutex.lock();
    m_owner.store(std::this_thread::get_id());
    return true;
}

void CAMutex::Unlock() {
    if (!IsOwner()) return;
    m_owner.store(std::thread::id{});
    m_mutex.unlock();
}
