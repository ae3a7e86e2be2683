#include "UEventPass.h"

#include <QCoreApplication>
#include <QTimer>

#include "Answerer.h"
#include "LPeriodical.h"
#include "UMouseTracking.h"

void TarnPPEventPass() {
    if (QCoreApplication::instance() != nullptr) {
        if (platform::answerer::mode() == platform::answerer::Mode::Person) {
            static QTimer* wake = [] {
                auto* timer = new QTimer(QCoreApplication::instance());
                timer->start(20);
                return timer;
            }();
            (void)wake;
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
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
