#include "NodeMainWindow.h"

#include "CRoutaMainWind.h"
#include "IRoutaWindowDoc.h"

void NodeMainWindowPauseTimer(CRoutaMainWind* window) {
    if (window != nullptr) window->PauseTimer();
}

void NodeMainWindowResumeTimer(CRoutaMainWind* window) {
    if (window != nullptr) window->ResumeTimer();
}

bool NodeMainWindowSaveSheetOpen(CRoutaMainWind* window) {
    // The window's document is its super commander when it is the patchbay's own.
    if (window == nullptr) return false;
    const auto* document = dynamic_cast<const IRoutaWindowDoc*>(window->GetSuperCommander());
    return document != nullptr && document->IsSaveSheetOpen();
}
