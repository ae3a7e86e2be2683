// How the patchbay's parts meet in the program: the application makes the patchbay's document, and the document's
// window is the patchbay's main window. The libraries know each other only through small interfaces; the
// program (and a test or screenshot that runs the real parts together) joins them here.
#pragma once

#include "Files.h"

class CRoutaApp;
class LCommander;
class LSingleDoc;
class LWindow;

// The main window with the GUI services started first; throws when its layout makes no main window.
LWindow* MakeRoutaMainWindow();
// A patchbay document, as the application asks for one.
LSingleDoc* MakeRoutaDocument(LCommander* super, FSSpec* file, bool openAsTemplate, bool resetNetwork);
// Documents get the main window as their window.
void UseRoutaMainWindow();
// The application makes patchbay documents, and they get the main window.
void JoinRoutaParts(CRoutaApp& application);
