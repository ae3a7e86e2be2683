// TarnCoupla, the menu application. It reads no argument of its own; Qt reads its own.
#include <cstdio>

#include <QApplication>

#include "Answerer.h"
#include "CouplaMain.h"
#include "Display.h"
#include "EndSignals.h"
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
    // A logout, a shutdown or `kill` ends it as File > Quit does: the teardown keeps the connections as the last
    // configuration, disconnects the network and empties the hand-off file. A question open then (the start-up
    // warning among them) is closed first, as its close box closes it: nobody may be there to answer it.
    platform::HearEndSignals([] { platform::CloseTheOpenQuestionsThen([] { QCoreApplication::quit(); }); });
    // Bus changes arrive on the main thread's run loop; it runs inside Qt's loop from now on.
    TarnCFRunLoopServiceFromQt();
    return couplaMain(application);
}
