// TarnRouta, the patchbay. It reads no argument of its own; Qt reads its own. The studio is the one the IOKit
// layer finds (TARN_SIM_SCENARIO or the built-in one).
#include <cstdio>

#include <QApplication>

#include "Answerer.h"
#include "AttributeDialogLayouts.h"
#include "CRoutaApp.h"
#include "Display.h"
#include "ListLayouts.h"
#include "MainWindowLayouts.h"
#include "GraphicPanelResources.h"
#include "NodeViewResources.h"
#include "PatchbayDialogs.h"
#include "PatchbayMessages.h"
#include "PatchbayPictures.h"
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
    if (!RegisterPatchbayMessages() || !RegisterPatchbayStrings() || !RegisterPatchbayPictures()) {
        std::fprintf(stderr, "TarnRouta: the program's resources could not be registered\n");
        return 1;
    }
    RegisterPatchbayDialogs();
    RegisterMainWindowLayouts();
    if (!RegisterNodeViewResources()) std::fprintf(stderr, "TarnRouta: some pictures of the node boxes are missing\n");
    RegisterNodeViewLayouts();
    RegisterGraphicPanelResources();
    RegisterAttributeDialogLayouts();
    RegisterListLayouts();

    CRoutaApp application;
    application.Run();
    return 0;
}
