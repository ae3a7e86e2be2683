// What the document asks of its window, the patchbay's main window (a singleton): the program's definitions
// call the main window; the document's tests link a recording window in their place.
#pragma once

#include <cstdint>

#include "RoutaCommandRecords.h"

class CTarnAppMgr;
class IMPPrivateProp;
class LWindow;

// The main window, created when there is none; null when it cannot be made.
LWindow* RoutaDocMainWindow();
// Gives the window the document's model.
void RoutaDocGiveModel(LWindow* window, CTarnAppMgr* manager);
// Attaches the document: the window rebuilds its panels from the model and, when asked, takes the stored size.
void RoutaDocAttach(LWindow* window, IMPPrivateProp* document, bool restoreSize);
// True while one of the window's modal attribute dialogs runs.
bool RoutaDocAttrDialogOpen(LWindow* window);
// Adds the computer's own streaming-driver node to the model when it has none.
void RoutaDocStreamNodeAddition(LWindow* window);
// The device the next save of the window's panels concerns (0: none).
void RoutaDocSetSaveTarget(LWindow* window, std::uint64_t guid);
// The progress bar's position; called from the progress thread, so it only stores it for the window to draw.
void RoutaDocShowProgress(LWindow* window, std::uint32_t position);
// A job of the window (command 10205, ERoutaJob), run before the call returns.
void RoutaDocPostJob(LWindow* window, std::uint32_t job);
// Has the window store its current position and size into the document (command 10206).
void RoutaDocStoreGeometry(LWindow* window);
