#include "NodeMainWindow.h"

#include "CRoutaDoc.h"
#include "CRoutaMainWind.h"

LListener* NodeMainWindowListener() {
    // The main window is made first of all the patchbay's windows; a box made without it (a test's, a
    // screenshot's) simply has no main window to tell.
    try {
        return CRoutaMainWind::Instance();
    } catch (...) {
        return nullptr;
    }
}

void NodeMainWindowPauseTimer(CRoutaMainWind* window) {
    if (window != nullptr) window->PauseTimer();
}

void NodeMainWindowResumeTimer(CRoutaMainWind* window) {
    if (window != nullptr) window->ResumeTimer();
}

bool NodeMainWindowSaveSheetOpen(CRoutaMainWind* window) {
    // The window's document is its super commander when it is the patchbay's own.
    const auto* document = window != nullptr ? dynamic_cast<const CRoutaDoc*>(window->GetSuperCommander()) : nullptr;
    return document != nullptr && document->IsSaveSheetOpen();
}
