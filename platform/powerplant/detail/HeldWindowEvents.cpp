#include "detail/HeldWindowEvents.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <utility>
#include <vector>

namespace detail {

namespace {

struct HeldWork {
    QPointer<QObject> receiver;
    std::function<void()> work;
    bool command;  // held by clicks too (HeldForLater)
};

// Main thread only, as the windows are.
int gDrawHolds = 0;
int gClickHolds = 0;

std::vector<HeldWork>& held() {
    static std::vector<HeldWork> list;
    return list;
}

bool holds(bool command) { return gDrawHolds > 0 || (command && gClickHolds > 0); }

bool hold(QObject* receiver, std::function<void()> work, bool command) {
    if (!holds(command)) return false;
    held().push_back({receiver, std::move(work), command});
    return true;
}

// Once no hold is left, what waited is queued in the order it came; a hold that begins again before one runs
// takes it again, still in order.
void releaseWhenFree() {
    if (gDrawHolds > 0 || gClickHolds > 0) return;
    std::vector<HeldWork> release;
    release.swap(held());
    for (HeldWork& h : release) {
        QObject* receiver = h.receiver.data();
        if (receiver == nullptr) continue;
        QMetaObject::invokeMethod(
            receiver,
            [receiver, work = std::move(h.work), command = h.command] {
                if (!hold(receiver, work, command)) work();
            },
            Qt::QueuedConnection);
    }
}

}  // namespace

StWindowEventsHeld::StWindowEventsHeld() { ++gDrawHolds; }

StWindowEventsHeld::~StWindowEventsHeld() {
    --gDrawHolds;
    releaseWhenFree();
}

StCommandsHeld::StCommandsHeld() { ++gClickHolds; }

StCommandsHeld::~StCommandsHeld() {
    --gClickHolds;
    releaseWhenFree();
}

bool HeldForADraw(QObject* receiver, std::function<void()> work) { return hold(receiver, std::move(work), false); }

bool HeldForLater(QObject* receiver, std::function<void()> work) { return hold(receiver, std::move(work), true); }

}  // namespace detail
