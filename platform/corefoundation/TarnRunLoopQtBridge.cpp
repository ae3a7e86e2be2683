#include "TarnRunLoopQtBridge.h"

#include <QCoreApplication>
#include <QObject>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <mutex>

#include "CFRunLoop.h"
#include "TarnRunLoopDue.h"

// Qt's loop gives the main thread's run loop a turn when the run loop has something to do, and only then: a
// signalled source, a wake-up or a stop posts one queued call to Qt's loop, and one single-shot Qt timer is armed
// after every turn at the fire date of the run loop's next timer. A program with nothing due sleeps in Qt's loop.

namespace {

constexpr char kObjectName[] = "TarnCFRunLoopBridge";
// Qt timers take an int of milliseconds; a timer further off than that gets a turn that finds nothing due and
// arms again.
constexpr double kLongestWaitMs = INT_MAX;

struct Bridge {
    std::mutex mutex;          // guards `timer` against its end while another thread posts to it
    QTimer* timer = nullptr;   // the single-shot timer, and the object queued turns are posted to
    std::atomic<bool> posted{false};  // a queued turn waits: signals meanwhile need no second one
    std::atomic<unsigned long long> turns{0};
    // Main thread only.
    bool servicing = false;
    bool missed = false;
    int held = 0;  // TarnCFRunLoopQtTurnsHeld alive
};

// Never destroyed: a worker thread may signal a source of the main loop while the process ends.
Bridge& bridge() {
    static auto* b = new Bridge;
    return *b;
}

void arm() {
    Bridge& b = bridge();
    if (b.timer == nullptr) return;
    CFAbsoluteTime next = 0;
    if (!TarnCFRunLoopGetNextTimerFireDate(CFRunLoopGetMain(), kCFRunLoopDefaultMode, &next)) {
        b.timer->stop();
        return;
    }
    // Rounded up, so that the turn never comes before the timer is due (an early turn would find nothing and arm
    // again: two wake-ups for one timer).
    const double waitMs = std::ceil((next - CFAbsoluteTimeGetCurrent()) * 1000.0);
    b.timer->start(static_cast<int>(std::clamp(waitMs, 0.0, kLongestWaitMs)));
}

void turn() {
    Bridge& b = bridge();
    // A CF callout may open a modal dialog, whose nested Qt loop goes on posting turns and firing the timer. The
    // Mac runs only modal-panel sources then, never the default mode again: neither does the bridge. What came
    // meanwhile gets its turn once the callout has returned.
    if (b.servicing || b.held > 0) {
        b.missed = true;
        return;
    }
    struct Servicing {
        Bridge& b;
        explicit Servicing(Bridge& bridgeIn) : b(bridgeIn) { b.servicing = true; }
        ~Servicing() { b.servicing = false; }
        Servicing(const Servicing&) = delete;
        Servicing& operator=(const Servicing&) = delete;
    } servicing(b);
    do {
        b.missed = false;
        b.posted.store(false);
        ++b.turns;
        CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, false);
    } while (b.missed);
    arm();
}

// From any thread, with no lock of the run loop held: the run loop became due, or its next timer may have moved.
void onDue(CFRunLoopRef) {
    Bridge& b = bridge();
    if (b.posted.exchange(true)) return;
    std::lock_guard lock(b.mutex);
    if (b.timer != nullptr) QMetaObject::invokeMethod(b.timer, &turn, Qt::QueuedConnection);
}

}  // namespace

void TarnCFRunLoopServiceFromQt() {
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr || app->findChild<QTimer*>(kObjectName) != nullptr) return;
    auto* timer = new QTimer(app);
    timer->setObjectName(kObjectName);
    timer->setSingleShot(true);
    // A coarse timer may fire a little early, which would cost a second turn.
    timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer, &QTimer::timeout, &turn);
    QObject::connect(timer, &QObject::destroyed, [] {
        TarnCFRunLoopSetDueCallBack(CFRunLoopGetMain(), nullptr);
        std::lock_guard lock(bridge().mutex);
        bridge().timer = nullptr;
    });
    {
        std::lock_guard lock(bridge().mutex);
        bridge().timer = timer;
        bridge().posted.store(false);
    }
    TarnCFRunLoopSetDueCallBack(CFRunLoopGetMain(), &onDue);
    // What is pending already, and the first timer, get their turn as soon as Qt's loop runs.
    onDue(CFRunLoopGetMain());
}

unsigned long long TarnCFRunLoopQtBridgeTurns() { return bridge().turns.load(); }

TarnCFRunLoopQtTurnsHeld::TarnCFRunLoopQtTurnsHeld() { ++bridge().held; }

TarnCFRunLoopQtTurnsHeld::~TarnCFRunLoopQtTurnsHeld() {
    Bridge& b = bridge();
    // Inside a callout the turn that is servicing the run loop goes on with what it missed once the callout returns.
    if (--b.held > 0 || b.servicing || !b.missed) return;
    b.missed = false;
    std::lock_guard lock(b.mutex);
    if (b.timer != nullptr) QMetaObject::invokeMethod(b.timer, &turn, Qt::QueuedConnection);
}
