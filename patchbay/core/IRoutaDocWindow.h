// The patchbay's main window as its document holds it: the document hands it the model and itself, asks whether
// an attribute dialog runs, has it add the computer's own node, aim the next save of its panels, move the
// progress bar, run a job, store its geometry and know whether the network holds the document. The program's main window implements it; the document's tests
// give the document a recording window instead.
#pragma once

#include <cstdint>

#include "MacTypes.h"

class CTarnAppMgr;
class IMPPrivateProp;

class IRoutaDocWindow {
public:
    // Gives the window the document's model.
    virtual void SetTarnAppMgrPtr(CTarnAppMgr* manager) = 0;
    // Attaches the document: the window rebuilds its panels from the model and, when asked, takes the stored size.
    virtual void SetMPPrivateProp(IMPPrivateProp* document, bool restoreSize) = 0;
    // True while one of the window's modal attribute dialogs runs.
    virtual bool CheckAttrDialog() = 0;
    // Adds the computer's own streaming-driver node to the model when it has none.
    virtual void StreamNodeAddition() = 0;
    // The device the next save of the window's panels concerns (0: none); true when a panel shows it.
    virtual bool SetSaveTarget(std::uint64_t guid) = 0;
    // The progress bar's position; called from the progress thread, so it only stores it for the window to draw.
    virtual void SetPosProgressBarWinddow(UInt32 position) = 0;
    // A job of the window (ERoutaJob), run before the call returns.
    virtual void PostJob(std::uint32_t job) = 0;
    // Stores the window's current position and size into its document.
    virtual void StoreGeometry() = 0;
    // Whether the network holds the document as it now is. The window takes it from the read-backs it runs (Reload,
    // Apply) and from the edits it makes; the document says it where only it knows: a file opened, a new document,
    // an Apply that has disconnected the network.
    virtual void SetNetworkHoldsDocument(bool holds) = 0;

protected:
    // Not deleted through the interface: the window is the document's PowerPlant window.
    ~IRoutaDocWindow() = default;
};
