/*
 * Logs the document's requests as short texts in one list, which a test reads back in order or,
 * for jobs, as numbers. Posted jobs and the node addition also act on the document or the model
 * before they return, so the log can grow while a call is still running. The node addition needs
 * the model pointer to have been set first. The newest window is kept in a file-level pointer,
 * through which tests reach a window the document had made.
 */
#include "RecordingMainWindow.h"

#include "IRoutaWindowDoc.h"
#include "RoutaCommandRecords.h"
#include "TarnAppMgr.h"
#include "TarnBundleTables.h"
#include "TarnStreamNodeRecord.h"

namespace document_test {
namespace {

RecordingMainWindow* gLast = nullptr;

SWindowInfo MainWindowInfo() {
    SWindowInfo info;
    info.title = "untitled";
    info.bounds = {60, 40, 780, 840};
    return info;
}

}  // namespace

RecordingMainWindow::RecordingMainWindow() : LWindow(MainWindowInfo(), nullptr) { gLast = this; }

RecordingMainWindow::~RecordingMainWindow() {
    // A newer window may have taken the pointer already, and an older one going must not clear it.
    if (gLast == this) gLast = nullptr;
}

std::vector<std::uint32_t> RecordingMainWindow::Jobs() const {
    std::vector<std::uint32_t> jobs;
    for (const std::string& call : calls) {
        // Matches only at the start of the entry: "job 4" passes and its text from index 4 on
        // gives 4.
        if (call.rfind("job ", 0) == 0) jobs.push_back(static_cast<std::uint32_t>(std::stoul(call.substr(4))));
    }
    return jobs;
}

void RecordingMainWindow::SetTarnAppMgrPtr(CTarnAppMgr* manager) {
    model = manager;
    calls.push_back("model");
}

void RecordingMainWindow::SetMPPrivateProp(IMPPrivateProp* attached, bool restoreSize) {
    document = attached;
    calls.push_back(restoreSize ? "attach(restore)" : "attach");
}

void RecordingMainWindow::StreamNodeAddition() {
    calls.push_back("stream");
    TarnBundleTable table("Device");
    if (!table.Loaded() || model == nullptr) return;
    SNodeAdditionParam record = TarnStreamNodeRecord(table.Array(), COLORREF{});
    model->NodeAddition(&record);
    model->SetPropatylistData(true, true);
}

bool RecordingMainWindow::SetSaveTarget(std::uint64_t guid) {
    calls.push_back("target " + std::to_string(guid));
    // The hook is optional, and calling an empty std::function would throw.
    if (onSaveTarget) onSaveTarget();
    return false;
}

void RecordingMainWindow::SetPosProgressBarWinddow(UInt32 position) {
    // Kept out of the call log, a plain vector that the progress thread could not share without a
    // lock.
    lastProgress = position;
    ++progressShown;
}

void RecordingMainWindow::PostJob(std::uint32_t job) {
    // Logged before the job runs, so a job posted from inside it comes later in the list.
    calls.push_back("job " + std::to_string(job));
    auto* owner = dynamic_cast<IRoutaWindowDoc*>(GetSuperCommander());
    if (owner == nullptr) return;
    switch (job) {
        case kJobUpdateObjects: owner->UpdateObjects(); break;
        case kJobApplyObjects: owner->ApplyObjects(); break;
        case kJobSyncObjects: owner->SyncObjects(); break;
        case kJobNewObjects: owner->NewObjects(); break;
        case kJobAutoLoadObjects: owner->AutoLoadObjects(); break;
        default: break;
    }
}

RecordingMainWindow* LastMainWindow() { return gLast; }

LWindow* MakeRecordingMainWindow() { return new RecordingMainWindow; }

}  // namespace document_test
