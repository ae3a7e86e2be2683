// TarnManager, the connection manager. It reads no argument of its own; Qt reads its own.
#include <cstdio>

#include <QApplication>

#include "Answerer.h"
#include "CTarnCMAppCtrl.h"
#include "NSApplication.h"
#include "Display.h"
#include "EndSignals.h"
#include "TarnRunLoopQtBridge.h"

int main(int argc, char** argv) {
    if (!platform::HasDisplay()) {
        std::fprintf(stderr, "TarnManager: no display (set DISPLAY or WAYLAND_DISPLAY, or QT_QPA_PLATFORM)\n");
        return platform::kNoDisplayExitStatus;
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
    // A logout, a shutdown or `kill` ends it as "Quit Tarn Connection Manager" does. An alert or the status menu open
    // then is closed first, as its close box closes it, and the quit waits until the code that asked has gone on
    // with that answer: the quit must not pull the core from under it.
    platform::HearEndSignals([] { platform::CloseTheOpenQuestionsThen([] { NSApp->terminate(nullptr); }); });
    const int status = QApplication::exec();
    NSApp->setDelegate(nullptr);
    return status;
}
