// The root object's bus-reset worker: the bus layer's reset notifications queue a record here (stamping the bus's
// reset time in the root object as they do), and the worker updates the root object's device list for each, in
// order, outside the queue's lock.
#pragma once

#include "CQueueWorkerThread.h"

namespace tarnasync {

class CTarnAsync;
class C1394Bus;

// One per bus: the root object and the bus whose resets it follows.
struct _BUS_RESET_NOTIFY_PARAM {
    CTarnAsync* owner;
    C1394Bus* bus;
};

class CBusResetThreadForAsync : public CQueueWorkerThread<_BUS_RESET_NOTIFY_PARAM*> {
public:
    CBusResetThreadForAsync() : CQueueWorkerThread(kPriorityInherit) {}
    ~CBusResetThreadForAsync() override { StopThread(); }

    // Queues the record unless a stop was requested or it lacks its owner or bus.
    void StartBusReset(_BUS_RESET_NOTIFY_PARAM* item) {
        if (item == nullptr || item->owner == nullptr || item->bus == nullptr) return;
        Enqueue(item);
    }

protected:
    void OnQueued(_BUS_RESET_NOTIFY_PARAM* const& item) override;
    void Process(_BUS_RESET_NOTIFY_PARAM* item) override;
};

}  // namespace tarnasync
