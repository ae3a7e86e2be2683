// TarnRouta, the patchbay. It reads no argument of its own; Qt reads its own. The studio is the one the IOKit
// layer finds (TARN_SIM_SCENARIO or the built-in one).
#include <cstdio>
#include <cstdlib>

#include <QApplication>

#include "Answerer.h"
#include "CRoutaApp.h"
#include "PatchbayDialogs.h"
#include "PatchbayMessages.h"
#include "PatchbayPictures.h"
#include "UQDGlobals.h"

namespace {

// What a program with windows answers when it has nowhere to open them.
constexpr int kNoDisplayExitStatus = 2;
// Master pointer blocks and the memory reserve the Mac's heap was prepared with.
constexpr short kMasterPointerBlocks = 3;
constexpr long kGrowZoneReserve = 20000;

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
        std::fprintf(stderr, "TarnRouta: no display (set DISPLAY or WAYLAND_DISPLAY, or QT_QPA_PLATFORM)\n");
        return kNoDisplayExitStatus;
    }
    QApplication qt(argc, argv);
    platform::answerer::setMode(platform::answerer::Mode::Person);

    InitializeHeap(kMasterPointerBlocks);
    UQDGlobals::InitializeToolbox();
    static LGrowZone growZone(kGrowZoneReserve);
    if (!RegisterPatchbayMessages() || !RegisterPatchbayStrings() || !RegisterPatchbayPictures()) {
        std::fprintf(stderr, "TarnRouta: the program's resources could not be registered\n");
        return 1;
    }
    RegisterPatchbayDialogs();

    CRoutaApp application;
    application.Run();
    return 0;
}
