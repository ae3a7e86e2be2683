#include "NodeMainWindow.h"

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

bool NodeMainWindowSaveSheetOpen(CRoutaMainWind*) { return false; }
