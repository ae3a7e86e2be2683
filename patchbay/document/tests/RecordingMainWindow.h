// The main window as the document's tests see it: a plain window that records what the document asks of it and
// runs the merge jobs on the document, as the patchbay's main window does.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "LWindow.h"

class CTarnAppMgr;
class IMPPrivateProp;

namespace document_test {

class RecordingMainWindow : public LWindow {
public:
    RecordingMainWindow();
    ~RecordingMainWindow() override;

    // What the document asked, in order: "model", "attach(restore)", "attach", "stream", "target 0", "job 4",
    // "geometry".
    std::vector<std::string> calls;
    CTarnAppMgr* model = nullptr;
    IMPPrivateProp* document = nullptr;
    bool attributeDialogOpen = false;
    // From the progress thread.
    std::atomic<std::uint32_t> lastProgress{0};
    std::atomic<int> progressShown{0};

    // The jobs posted, in order.
    std::vector<std::uint32_t> Jobs() const;
};

// The window the last document got (null once it went with its document).
RecordingMainWindow* LastMainWindow();

}  // namespace document_test
