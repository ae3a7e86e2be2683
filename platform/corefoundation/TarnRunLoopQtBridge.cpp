#include "TarnRunLoopQtBridge.h"

#include "CFRunLoop.h"

#include <QCoreApplication>
#include <QObject>
#include <QTimer>

namespace {

// How often Qt's loop hands the CF run loop a turn. Ten milliseconds keeps a bus change or a timer within a frame
// of the display and costs nothing measurable; each turn handles only what is pending and never waits.
constexpr int kServiceIntervalMs = 10;

// A CF callout may open a modal dialog, whose nested Qt loop keeps the bridge's timer running. The Mac runs only
// modal-panel sources then, never the default mode again: neither does the bridge.
bool s_servicing = false;

void serviceOnce() {
    if (s_servicing) return;
    s_servicing = true;
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, false);
    s_servicing = false;
}

}  // namespace

void TarnCFRunLoopServiceFromQt() {
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr || app->findChild<QTimer*>("TarnCFRunLoopBridge") != nullptr) return;
    auto* timer = new QTimer(app);
    timer->setObjectName("TarnCFRunLoopBridge");
    timer->setInterval(kServiceIntervalMs);
    QObject::connect(timer, &QTimer::timeout, [] { serviceOnce(); });
    timer->start();
}
