/*
 * Queues are message lists with a condition variable, looked up by id, and tasks are detached
 * threads that report their end through such a queue. An id is resolved under g_queuesMutex to a
 * shared pointer, and from then on only the queue's own mutex is used, so a blocked waiter does
 * not hold up calls on other queues. The two mutexes are never held together.
 */
#include "Multiprocessing.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "PlatformClock.h"

namespace {

struct Message {
    void* words[3];
};

struct Queue {
    std::mutex mutex;
    std::condition_variable arrived;
    std::deque<Message> messages;
    bool deleted = false;
};

// Queues by id. A task keeps its notification queue alive by holding the shared pointer, so a queue deleted
// while a task still runs only stops being reachable through its id.
std::mutex g_queuesMutex;
std::map<MPQueueID, std::shared_ptr<Queue>> g_queues;
// Ids only count up (0x1000, 0x1010, ...), so the id of a deleted queue is not handed out again
// and a late call with it gets kMPInvalidIDErr. Starting above zero keeps null free to mean no
// queue in MPCreateTask.
std::uintptr_t g_nextQueue = 0x1000;

std::atomic<std::uintptr_t> g_nextTask{0x1000};
thread_local MPTaskID t_taskId = nullptr;

std::shared_ptr<Queue> queueOf(MPQueueID id) {
    std::lock_guard lock(g_queuesMutex);
    auto it = g_queues.find(id);
    return it == g_queues.end() ? nullptr : it->second;
}

void post(Queue& queue, void* param1, void* param2, void* param3) {
    {
        std::lock_guard lock(queue.mutex);
        queue.messages.push_back(Message{{param1, param2, param3}});
    }
    queue.arrived.notify_one();
}

// Converts to microseconds: 20 gives 20000 and -250 gives 250. The sign is flipped in 64 bits
// because the most negative 32-bit value has no positive counterpart in 32.
std::uint64_t durationUs(Duration timeout) {
    if (timeout >= 0) return static_cast<std::uint64_t>(timeout) * 1000;
    return static_cast<std::uint64_t>(-static_cast<std::int64_t>(timeout));
}

MPTaskID newTaskId() { return reinterpret_cast<MPTaskID>(g_nextTask.fetch_add(0x10)); }

}  // namespace

Boolean MPLibraryIsLoaded() { return true; }

OSStatus MPCreateQueue(MPQueueID* queue) {
    if (queue == nullptr) return paramErr;
    std::lock_guard lock(g_queuesMutex);
    const auto id = reinterpret_cast<MPQueueID>(g_nextQueue);
    g_nextQueue += 0x10;
    g_queues.emplace(id, std::make_shared<Queue>());
    *queue = id;
    return noErr;
}

OSStatus MPDeleteQueue(MPQueueID id) {
    std::shared_ptr<Queue> queue;
    {
        std::lock_guard lock(g_queuesMutex);
        auto it = g_queues.find(id);
        if (it == g_queues.end()) return kMPInvalidIDErr;
        queue = std::move(it->second);
        g_queues.erase(it);
    }
    {
        std::lock_guard lock(queue->mutex);
        queue->deleted = true;
    }
    queue->arrived.notify_all();
    return noErr;
}

OSStatus MPNotifyQueue(MPQueueID id, void* param1, void* param2, void* param3) {
    std::shared_ptr<Queue> queue = queueOf(id);
    if (!queue) return kMPInvalidIDErr;
    post(*queue, param1, param2, param3);
    return noErr;
}

OSStatus MPWaitOnQueue(MPQueueID id, void** param1, void** param2, void** param3, Duration timeout) {
    std::shared_ptr<Queue> queue = queueOf(id);
    if (!queue) return kMPInvalidIDErr;
    std::unique_lock lock(queue->mutex);
    // Deletion counts as ready too; otherwise a waiter without limit would sleep on after
    // MPDeleteQueue.
    const auto ready = [&] { return queue->deleted || !queue->messages.empty(); };
    if (timeout == kDurationForever) {
        queue->arrived.wait(lock, ready);
    } else if (!ready()) {
        const std::uint64_t deadline = platform::Clock::nowUs() + durationUs(timeout);
        if (timeout == kDurationImmediate || !platform::Clock::waitUntilUs(lock, queue->arrived, deadline, ready))
            return kMPTimeoutErr;
    }
    // Messages still queued at deletion are handed out first: a waiter already inside gets them,
    // and kMPDeletedErr comes only once the list is empty.
    if (queue->messages.empty()) return kMPDeletedErr;
    const Message message = queue->messages.front();
    queue->messages.pop_front();
    if (param1 != nullptr) *param1 = message.words[0];
    if (param2 != nullptr) *param2 = message.words[1];
    if (param3 != nullptr) *param3 = message.words[2];
    return noErr;
}

OSStatus MPCreateTask(TaskProc entry, void* parameter, ByteCount, MPQueueID notifyQueue, void* terminationParameter1,
                      void* terminationParameter2, MPTaskOptions, MPTaskID* task) {
    if (entry == nullptr || task == nullptr) return paramErr;
    std::shared_ptr<Queue> notify;
    if (notifyQueue != nullptr) {
        // Looked up before the thread starts, so a bad id fails without a task having run. The
        // thread's copy of the shared pointer keeps the queue there for the final post, even after
        // MPDeleteQueue.
        notify = queueOf(notifyQueue);
        if (!notify) return kMPInvalidIDErr;
    }
    const MPTaskID id = newTaskId();
    try {
        std::thread([=] {
            t_taskId = id;
            const OSStatus result = entry(parameter);
            if (notify)
                post(*notify, terminationParameter1, terminationParameter2,
                     reinterpret_cast<void*>(static_cast<std::intptr_t>(result)));
        }).detach();
    } catch (const std::system_error&) {
        return kMPInsufficientResourcesErr;
    }
    *task = id;
    return noErr;
}

MPTaskID MPCurrentTaskID() {
    if (t_taskId == nullptr) t_taskId = newTaskId();
    return t_taskId;
}
