// How a node box reaches the main window its panel gave it: for pausing its timer around a pop-up menu, and for
// the document's save sheet. Every answer is neutral without the window.
#pragma once

class CRoutaMainWind;

void NodeMainWindowPauseTimer(CRoutaMainWind* window);
void NodeMainWindowResumeTimer(CRoutaMainWind* window);
// True while the window's document shows its save sheet.
bool NodeMainWindowSaveSheetOpen(CRoutaMainWind* window);
