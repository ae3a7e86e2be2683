// TarnManager, the connection manager. It reads no argument of its own; Qt reads its own.
#include <cstdio>
#include <cstdlib>

#include <QApplication>

#include "Answerer.h"
#include "CTarnCMAppCtrl.h"
#include "NSApplication.h"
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
        std::fprintf(stderr, "TarnManager: no display (set DISPLAY or WAYLAND_DISPLAY, or QT_QPA_PLATFORM)\n");
        return kNoDisplayExitStatus;
    }
    QApplication application(argc, argv);
    // The status item is the application; closing one of its windows does not end it.
    QApplication::setQuitOnLastWindowClosed(false);
    platform::answerer::setMode(platform::answerer::Mode::Person);
    // Bus changes, the status timer and the core's timers run on the main thread's run loop, inside Qt's loop.
    TarnCFRunLoopServiceFromQt();
    CTarnCMAppCtrl controller;
    NSApp->setDelegate(&controller);
    controller.awakeFromNib();
    const int status = QApplication::exec();
    NSApp->setDelegate(nullptr);
    return status;
}
