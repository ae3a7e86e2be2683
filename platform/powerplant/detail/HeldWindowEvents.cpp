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
};

// Main thread only, as the windows are.
int gHolds = 0;

std::vector<HeldWork>& held() {
    static std::vector<HeldWork> list;
    return list;
}

}  // namespace

StWindowEventsHeld::StWindowEventsHeld() { ++gHolds; }

StWindowEventsHeld::~StWindowEventsHeld() {
    if (--gHolds > 0) return;
    std::vector<HeldWork> release;
    release.swap(held());
    // Queued in the order they came; a draw that waits again before one runs holds it again, still in order.
    for (HeldWork& h : release) {
        QObject* receiver = h.receiver.data();
        if (receiver == nullptr) continue;
        QMetaObject::invokeMethod(
            receiver,
            [receiver, work = std::move(h.work)] {
                if (!HeldForADraw(receiver, work)) work();
            },
            Qt::QueuedConnection);
    }
}

bool HeldForADraw(QObject* receiver, std::function<void()> work) {
    if (gHolds == 0) return false;
    held().push_back({receiver, std::move(work)});
    return true;
}

}  // namespace detail
