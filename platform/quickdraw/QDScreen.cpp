#include "QDScreen.h"

#include <QGuiApplication>
#include <QScreen>

#include "TarnQuickDraw.h"
#include "detail/Port.h"

using platform::qd::kDirectPixels;
using platform::qd::kPixelDepth;

namespace {

// Without a display to ask: a common laptop screen.
constexpr Rect kFallbackScreen{0, 0, 768, 1024};
// No band of the screen belongs to a menu bar: on Linux a program's menu bar lies inside its main window.
constexpr SInt16 kDefaultMenuBarHeight = 0;
constexpr SInt16 kDirectDevice = 2;

struct Screen {
    bool known = false;
    Rect bounds = kFallbackScreen;
    SInt16 menuBarHeight = kDefaultMenuBarHeight;
    PixMap pixMap{};
    PixMap* pixMapMaster = &pixMap;
    GDevice device{};
    GDevice* deviceMaster = &device;
};

Screen& TheScreen() {
    static Screen screen;
    // Asked again until a display answers, so that a question before the application exists does not stick.
    if (!screen.known && QGuiApplication::instance() != nullptr && QGuiApplication::primaryScreen() != nullptr) {
        screen.known = true;
        // The screen's room for windows: what a desktop's panels and docks leave, as the Mac's screen leaves its
        // menu bar, in the pixels the program draws in (a scale factor of 2 halves them).
        const QRect g = QGuiApplication::primaryScreen()->availableGeometry();
        screen.bounds = Rect{static_cast<SInt16>(g.top()), static_cast<SInt16>(g.left()),
                             static_cast<SInt16>(g.bottom() + 1), static_cast<SInt16>(g.right() + 1)};
    }
    screen.pixMap.bounds = screen.bounds;
    screen.pixMap.pixelType = kDirectPixels;
    screen.pixMap.pixelSize = kPixelDepth;
    screen.device = GDevice{kDirectDevice, &screen.pixMapMaster, screen.bounds};
    return screen;
}

}  // namespace

GDHandle GetMainDevice() {
    return &TheScreen().deviceMaster;
}

BitMap* GetQDGlobalsScreenBits(BitMap* bits) {
    if (bits != nullptr) *bits = BitMap{nullptr, 0, TheScreen().bounds};
    return bits;
}

SInt16 GetMBarHeight() {
    return TheScreen().menuBarHeight;
}

void TarnQDSetScreen(const Rect* bounds, SInt16 menuBarHeight) {
    Screen& screen = TheScreen();
    screen.known = true;
    if (bounds != nullptr) screen.bounds = *bounds;
    screen.menuBarHeight = menuBarHeight;
    TheScreen();
}
