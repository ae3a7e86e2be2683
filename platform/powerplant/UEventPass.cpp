#include "UEventPass.h"

#include <QCoreApplication>
#include <QTimer>

#include "Answerer.h"
#include "LPeriodical.h"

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
    EventRecord null{};
    null.when = TickCount();
    LPeriodical::DevoteTimeToRepeaters(null);
    LPeriodical::DevoteTimeToIdlers(null);
}
