// The main window as the document's tests see it: a plain window that records what the document asks of it and
// runs the merge jobs on the document, as the patchbay's main window does.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "IRoutaDocWindow.h"
#include "LWindow.h"

namespace document_test {

class RecordingMainWindow : public LWindow, public IRoutaDocWindow {
public:
    RecordingMainWindow();
    ~RecordingMainWindow() override;

    void SetTarnAppMgrPtr(CTarnAppMgr* manager) override;
    void SetMPPrivateProp(IMPPrivateProp* document, bool restoreSize) override;
    bool CheckAttrDialog() override { return attributeDialogOpen; }
    // As the main window does it: the computer's node from the device table, added to the model.
    void StreamNodeAddition() override;
    bool SetSaveTarget(std::uint64_t guid) override;
    void SetPosProgressBarWinddow(UInt32 position) override;
    // Noted, and the merge jobs run on the document as the main window's job table runs them.
    void PostJob(std::uint32_t job) override;
    void StoreGeometry() override { calls.push_back("geometry"); }
    void SetNetworkHoldsDocument(bool holds) override { networkHolds = holds; }

    // What the document asked, in order: "model", "attach(restore)", "attach", "stream", "target 0", "job 4",
    // "geometry".
    std::vector<std::string> calls;
    CTarnAppMgr* model = nullptr;
    IMPPrivateProp* document = nullptr;
    bool attributeDialogOpen = false;
    // What the document last said of whether the network holds it.
    bool networkHolds = true;
    // Run when the document clears its save target, as a read-back of the network begins.
    std::function<void()> onSaveTarget;
    // From the progress thread.
    std::atomic<std::uint32_t> lastProgress{0};
    std::atomic<int> progressShown{0};

    // The jobs posted, in order.
    std::vector<std::uint32_t> Jobs() const;
};

// The window the last document got (null once it went with its document).
RecordingMainWindow* LastMainWindow();
// The document's window maker over recording windows.
LWindow* MakeRecordingMainWindow();

}  // namespace document_test
