// TarnCoupla, the menu application. It reads no argument of its own; Qt reads its own.
#include <cstdio>

#include <QApplication>

#include "Answerer.h"
#include "CouplaMain.h"
#include "Display.h"
#include "EnglishTexts.h"
#include "MenuTypeSelect.h"
#include "TarnRunLoopQtBridge.h"

int main(int argc, char** argv) {
    if (!platform::HasDisplay()) {
        std::fprintf(stderr, "TarnCoupla: no display (set DISPLAY or WAYLAND_DISPLAY, or QT_QPA_PLATFORM)\n");
        return platform::kNoDisplayExitStatus;
    }
    QApplication application(argc, argv);
    EnglishTexts english;
    QApplication::installTranslator(&english);
    // A person picks menu items by typing their first letters, as on the Mac.
    platform::EnableMenuTypeSelect(&application);
    platform::answerer::setMode(platform::answerer::Mode::Person);
    // Bus changes arrive on the main thread's run loop; it runs inside Qt's loop from now on.
    TarnCFRunLoopServiceFromQt();
    return couplaMain(application);
}
