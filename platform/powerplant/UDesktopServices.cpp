#include "UDesktopServices.h"

#include <memory>
#include <vector>

#include <QCoreApplication>

#include "Answerer.h"
#include "EndSignals.h"
#include "LWindow.h"
#include "QDCursors.h"
#include "QDOffscreen.h"
#include "QDScreen.h"
#include "TarnRunLoopQtBridge.h"
#include "detail/HeldWindowEvents.h"

namespace {

LWindow* gDeactivated = nullptr;
// One hold of the windows' commands for each alert up (alerts may come one inside another).
std::vector<std::unique_ptr<detail::StCommandsHeld>> gHeldForAlerts;

Boolean passEvery(DialogRef, EventRecord*, DialogItemIndex*) { return false; }

}  // namespace

void UCursor::SetArrow() { InitCursor(); }
void UCursor::SetWatch() { SetThemeCursor(kThemeWatchCursor); }
void UCursor::SetCross() { SetThemeCursor(kThemeCrossCursor); }

void UCursor::SetCursorID(SInt16 id) {
    if (CursHandle cursor = GetCursor(id)) {
        SetCursor(*cursor);
    } else {
        InitCursor();
    }
}

void UDesktop::Deactivate() {
    gHeldForAlerts.push_back(std::make_unique<detail::StCommandsHeld>());
    // Only a person gives input the program has not taken in yet.
    if (QCoreApplication::instance() != nullptr && platform::answerer::mode() == platform::answerer::Mode::Person) {
        // Every window event is held while the queue is emptied, so that nothing of the program runs here, under the
        // code that shows the alert: keys and menu choices wait for the alert's answer, the rest for this moment.
        // An end signal is heard once the alert shows, which it then closes (EndSignals.h).
        const TarnCFRunLoopQtTurnsHeld runLoopWaits;
        const detail::StWindowEventsHeld windowEventsWait;
        const platform::StEndSignalsWait endSignalsWait;
        QCoreApplication::processEvents();
    }
    gDeactivated = LWindow::FetchFrontWindow();
    if (gDeactivated != nullptr) {
        gDeactivated->Deactivate();
    }
}

void UDesktop::Activate() {
    // What waited is handed to the program from the event loop, after the code that showed the alert has gone on.
    if (!gHeldForAlerts.empty()) gHeldForAlerts.pop_back();
    LWindow* front = LWindow::FetchFrontWindow();
    if (front != nullptr && front == gDeactivated) {
        front->Activate();
    }
    gDeactivated = nullptr;
}

ModalFilterUPP UModalAlerts::GetModalEventFilter() { return &passEvery; }

bool UEnvironment::HasFeature(UInt32) { return true; }

RGBColor UGAColorRamp::GetColor(SInt16 index) {
    if (index < 0 || index >= 13) {
        return {0, 0, 0};
    }
    const auto level = static_cast<UInt16>(0xFFFF - index * 0x1111);
    return {level, level, level};
}

GrafPtr UScreenPort::GetScreenPort() {
    static GWorldPtr screen = nullptr;
    if (screen == nullptr) {
        BitMap bits;
        const Rect bounds = GetQDGlobalsScreenBits(&bits)->bounds;
        NewGWorld(&screen, 32, &bounds, nullptr, nullptr, 0);
    }
    return screen;
}
