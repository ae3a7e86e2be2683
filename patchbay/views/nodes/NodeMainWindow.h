// How a node box reaches the patchbay's main window: as a listener to everything the box says, for pausing its
// timer around a pop-up menu, and for the document's save sheet. Every answer is neutral without the window.
#pragma once

class CRoutaMainWind;
class LListener;

// The main window when it exists, else null.
LListener* NodeMainWindowListener();
void NodeMainWindowPauseTimer(CRoutaMainWind* window);
void NodeMainWindowResumeTimer(CRoutaMainWind* window);
// True while the window's document shows its save sheet.
bool NodeMainWindowSaveSheetOpen(CRoutaMainWind* window);
