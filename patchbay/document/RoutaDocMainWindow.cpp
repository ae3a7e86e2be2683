// The document's window in the program: the patchbay's main window.
#include "CRoutaMainWind.h"
#include "RoutaDocWindow.h"

namespace {

// The cast is unchecked, so the window passed in has to be the one RoutaDocMainWindow returned,
// and not null: the functions below call straight through the result.
CRoutaMainWind* Main(LWindow* window) { return static_cast<CRoutaMainWind*>(window); }

}  // namespace

LWindow* RoutaDocMainWindow() { return CRoutaMainWind::Instance(); }

void RoutaDocGiveModel(LWindow* window, CTarnAppMgr* manager) { Main(window)->SetTarnAppMgrPtr(manager); }

void RoutaDocAttach(LWindow* window, IMPPrivateProp* document, bool restoreSize) {
    Main(window)->SetMPPrivateProp(document, restoreSize);
}

bool RoutaDocAttrDialogOpen(LWindow* window) { return Main(window)->CheckAttrDialog(); }

void RoutaDocStreamNodeAddition(LWindow* window) { Main(window)->StreamNodeAddition(); }

void RoutaDocSetSaveTarget(LWindow* window, std::uint64_t guid) { Main(window)->SetSaveTarget(guid); }

void RoutaDocShowProgress(LWindow* window, std::uint32_t position) { Main(window)->SetPosProgressBarWinddow(position); }

void RoutaDocPostJob(LWindow* window, std::uint32_t job) {
    // The record lives on this function's stack and the command gets only its address, which is
    // good until the call returns. RoutaDocStoreGeometry passes its zeroed record the same way.
    SRoutaJob record{job, 0};
    Main(window)->ProcessCommand(cmd_RoutaJob, &record);
}

void RoutaDocStoreGeometry(LWindow* window) {
    SRoutaJob record{0, 0};
    Main(window)->ProcessCommand(cmd_RoutaSaveWindowSize, &record);
}
