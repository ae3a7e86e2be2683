// TarnRouta, the patchbay. It reads no argument of its own; Qt reads its own. The studio is the one the IOKit
// layer finds (TARN_SIM_SCENARIO or the built-in one).
#include <cstdio>

#include <QApplication>

#include "Answerer.h"
#include "CRoutaApp.h"
#include "Display.h"
#include "EndSignals.h"
#include "RoutaProgramParts.h"
#include "RoutaResources.h"
#include "UQDGlobals.h"

namespace {

// Master pointer blocks and the memory reserve the Mac's heap was prepared with.
constexpr short kMasterPointerBlocks = 3;
constexpr long kGrowZoneReserve = 20000;

}  // namespace

int main(int argc, char** argv) {
    if (!platform::HasDisplay()) {
        std::fprintf(stderr, "TarnRouta: no display (set DISPLAY or WAYLAND_DISPLAY, or QT_QPA_PLATFORM)\n");
        return platform::kNoDisplayExitStatus;
    }
    QApplication qt(argc, argv);
    platform::answerer::setMode(platform::answerer::Mode::Person);

    InitializeHeap(kMasterPointerBlocks);
    UQDGlobals::InitializeToolbox();
    static LGrowZone growZone(kGrowZoneReserve);
    if (!RegisterRoutaResources()) {
        std::fprintf(stderr, "TarnRouta: the program's resources could not be registered\n");
        return 1;
    }

    CRoutaApp application;
    JoinRoutaParts(application);
    // A logout, a shutdown or `kill` ends it as the Mac's quit event does: as Quit, asking to save a changed
    // document, once the event loop is free (after Apply, or a dialog of its own). An alert or file dialog open then
    // is closed first, as its close box closes it: nobody may be there to answer it.
    platform::HearEndSignals(
        [&application] { platform::CloseTheOpenQuestionsThen([&application] { application.PostQuitEvent(); }); });
    application.Run();
    return application.ExitStatus();
}
