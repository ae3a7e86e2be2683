#include "UEventPass.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include "Answerer.h"
#include "LPeriodical.h"
#include "UMouseTracking.h"

namespace {

// Idlers and repeaters need time when no event comes: a tip opens after the mouse has rested on a pane for a
// second, a splash fades in. As WaitNextEvent hands out a null event when no event comes within its sleep time, a
// pass waits at most this long while periodicals are installed. Any other wake-up starts the wait again, so a
// program that wakes more often anyway (the patchbay's window runs a 0.05 s timer task) gets no wake-up from it,
// and one without periodicals sleeps until an event comes.
QTimer* nullEventTimer() {
    static QPointer<QTimer> timer;
    if (timer.isNull()) {
        timer = new QTimer(QCoreApplication::instance());
        timer->setObjectName("TarnPPNullEventTimer");
        timer->setSingleShot(true);
        timer->setInterval(kTarnPPNullEventIntervalMs);
    }
    return timer.data();
}

void waitForTheNextEvent() {
    QTimer* nullEvent = TarnPPHasPeriodicals() ? nullEventTimer() : nullptr;
    if (nullEvent != nullptr) nullEvent->start();
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    if (nullEvent != nullptr) nullEvent->stop();
}

}  // namespace

void TarnPPEventPass() {
    if (QCoreApplication::instance() != nullptr) {
        if (platform::answerer::mode() == platform::answerer::Mode::Person) {
            waitForTheNextEvent();
        } else {
            QCoreApplication::processEvents();
        }
    }
    // As on the Mac, a null event carries the mouse's global position, which mouse trackers follow.
    EventRecord null{};
    null.when = TickCount();
    GetGlobalMouse(&null.where);
    LPeriodical::DevoteTimeToRepeaters(null);
    LPeriodical::DevoteTimeToIdlers(null);
}
