#include "RecordingMainWindow.h"

#include "CRoutaDoc.h"
#include "RoutaDocWindow.h"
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

RecordingMainWindow* Recording(LWindow* window) { return static_cast<RecordingMainWindow*>(window); }

}  // namespace

RecordingMainWindow::RecordingMainWindow() : LWindow(MainWindowInfo(), nullptr) { gLast = this; }

RecordingMainWindow::~RecordingMainWindow() {
    if (gLast == this) gLast = nullptr;
}

std::vector<std::uint32_t> RecordingMainWindow::Jobs() const {
    std::vector<std::uint32_t> jobs;
    for (const std::string& call : calls) {
        if (call.rfind("job ", 0) == 0) jobs.push_back(static_cast<std::uint32_t>(std::stoul(call.substr(4))));
    }
    return jobs;
}

RecordingMainWindow* LastMainWindow() { return gLast; }

}  // namespace document_test

using document_test::RecordingMainWindow;

LWindow* RoutaDocMainWindow() { return new RecordingMainWindow; }

void RoutaDocGiveModel(LWindow* window, CTarnAppMgr* manager) {
    document_test::Recording(window)->model = manager;
    document_test::Recording(window)->calls.push_back("model");
}

void RoutaDocAttach(LWindow* window, IMPPrivateProp* document, bool restoreSize) {
    document_test::Recording(window)->document = document;
    document_test::Recording(window)->calls.push_back(restoreSize ? "attach(restore)" : "attach");
}

bool RoutaDocAttrDialogOpen(LWindow* window) { return document_test::Recording(window)->attributeDialogOpen; }

// As the main window does it: the computer's node from the device table, added to the model.
void RoutaDocStreamNodeAddition(LWindow* window) {
    RecordingMainWindow* self = document_test::Recording(window);
    self->calls.push_back("stream");
    TarnBundleTable table("Device");
    if (!table.Loaded() || self->model == nullptr) return;
    SNodeAdditionParam record = TarnStreamNodeRecord(table.Array(), COLORREF{});
    self->model->NodeAddition(&record);
    self->model->SetPropatylistData(true, true);
}

void RoutaDocSetSaveTarget(LWindow* window, std::uint64_t guid) {
    document_test::Recording(window)->calls.push_back("target " + std::to_string(guid));
}

void RoutaDocShowProgress(LWindow* window, std::uint32_t position) {
    document_test::Recording(window)->lastProgress = position;
    ++document_test::Recording(window)->progressShown;
}

void RoutaDocPostJob(LWindow* window, std::uint32_t job) {
    RecordingMainWindow* self = document_test::Recording(window);
    self->calls.push_back("job " + std::to_string(job));
    // The main window's job table.
    auto* document = dynamic_cast<CRoutaDoc*>(self->GetSuperCommander());
    if (document == nullptr) return;
    switch (job) {
        case kJobUpdateObjects: document->UpdateObjects(); break;
        case kJobApplyObjects: document->ApplyObjects(); break;
        case kJobSyncObjects: document->SyncObjects(); break;
        case kJobNewObjects: document->NewObjects(); break;
        case kJobAutoLoadObjects: document->AutoLoadObjects(); break;
        default: break;
    }
}

void RoutaDocStoreGeometry(LWindow* window) { document_test::Recording(window)->calls.push_back("geometry"); }
