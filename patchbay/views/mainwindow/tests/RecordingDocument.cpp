/*
 * A document that does no real work: its methods add a line of text to one shared list, and tests
 * read the order of calls from it. Apply and Update also note whether the progress window was up
 * at that moment.
 */
#include "RecordingDocument.h"

#include "CRoutaMainWind.h"
#include "RoutaCommandRecords.h"

namespace mainwind_test {

std::vector<std::string>& DocumentCalls() {
    // The list outlives each document, so the fixture empties it before every test.
    static std::vector<std::string> calls;
    return calls;
}

void RecordingDocument::TimerJob(SInt32 elapsedMs) {
    DocumentCalls().push_back("TimerJob " + std::to_string(elapsedMs));
}
void RecordingDocument::Apply(int code) {
    CRoutaMainWind* window = CRoutaMainWind::Instance();
    DocumentCalls().push_back("Apply " + std::to_string(code) +
                              (window->GetProgressBarWind() != nullptr ? " progress" : ""));
}
void RecordingDocument::Update(int code, UInt8 asNew, UInt8 reset) {
    // Whether the main window showed its progress window around the exchange.
    CRoutaMainWind* window = CRoutaMainWind::Instance();
    // With the progress window up, Update(2, 1, 0) is noted as "Update 2 1 0 progress".
    DocumentCalls().push_back("Update " + std::to_string(code) + " " + std::to_string(asNew) + " " +
                              std::to_string(reset) + (window->GetProgressBarWind() != nullptr ? " progress" : ""));
    // Posted after the note, so calls the job leads to are listed after "Update".
    if (readsBack) window->PostJob(kJobUpdateObjects);
}
bool RecordingDocument::UpdateObjects() {
    DocumentCalls().push_back("UpdateObjects");
    return readBackChanges;
}
void RecordingDocument::ApplyObjects() { DocumentCalls().push_back("ApplyObjects"); }
void RecordingDocument::SyncObjects() { DocumentCalls().push_back("SyncObjects"); }
void RecordingDocument::NewObjects() { DocumentCalls().push_back("NewObjects"); }
void RecordingDocument::AutoLoadObjects() { DocumentCalls().push_back("AutoLoadObjects"); }

}  // namespace mainwind_test
