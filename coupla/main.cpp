// TarnCoupla, the menu application. It reads no argument of its own; Qt reads its own.
#include <cstdio>
#include <cstdlib>

#include <QApplication>

#include "Answerer.h"
#include "CouplaMain.h"
#include "TarnRunLoopQtBridge.h"

namespace {

// What a program with windows answers when it has nowhere to open them.
constexpr int kNoDisplayExitStatus = 2;

bool hasDisplay() {
    for (const char* variable : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (!hasDisplay()) {
        std::fprintf(stderr, "TarnCoupla: no display (set DISPLAY or WAYLAND_DISPLAY, or QT_QPA_PLATFORM)\n");
        return kNoDisplayExitStatus;
    }
    QApplication application(argc, argv);
    platform::answerer::setMode(platform::answerer::Mode::Person);
    // Bus changes arrive on the main thread's run loop; it runs inside Qt's loop from now on.
    TarnCFRunLoopServiceFromQt();
    return couplaMain(application);
}
