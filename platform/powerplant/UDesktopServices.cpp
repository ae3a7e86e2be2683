#include "UDesktopServices.h"

#include <memory>
#include <vector>

#include "LWindow.h"
#include "QDCursors.h"
#include "QDOffscreen.h"
#include "QDScreen.h"
#include "detail/KeysForBlockedWindows.h"

namespace {

LWindow* gDeactivated = nullptr;
// What keeps the keys typed to the windows an alert blocks, one for each alert up (alerts may come one inside
// another).
std::vector<std::unique_ptr<detail::StKeysForBlockedWindowsKept>> gKeptForAlerts;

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
    gKeptForAlerts.push_back(std::make_unique<detail::StKeysForBlockedWindowsKept>());
    gDeactivated = LWindow::FetchFrontWindow();
    if (gDeactivated != nullptr) {
        gDeactivated->Deactivate();
    }
}

void UDesktop::Activate() {
    // The keys kept go to their windows again, reaching the program from the event loop after the code that showed
    // the alert has gone on.
    if (!gKeptForAlerts.empty()) gKeptForAlerts.pop_back();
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
