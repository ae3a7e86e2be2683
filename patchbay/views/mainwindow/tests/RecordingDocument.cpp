#include "RecordingDocument.h"

#include "CRoutaMainWind.h"

namespace mainwind_test {

std::vector<std::string>& DocumentCalls() {
    static std::vector<std::string> calls;
    return calls;
}

}  // namespace mainwind_test

using mainwind_test::DocumentCalls;

CRoutaDoc::CRoutaDoc(LCommander* super, FSSpec*, bool, bool) : LSingleDoc(super) {}

CRoutaDoc::~CRoutaDoc() = default;

LDocument* CRoutaDoc::FindDocument() {
    return LDocument::sDocumentList.GetCount() > 0 ? *LDocument::sDocumentList.begin() : nullptr;
}

bool CRoutaDoc::CheckAttrDialog() { return false; }

void CRoutaDoc::TimerJob(SInt32 elapsedMs) { DocumentCalls().push_back("TimerJob " + std::to_string(elapsedMs)); }
void CRoutaDoc::Apply(int code) {
    CRoutaMainWind* window = CRoutaMainWind::Instance();
    DocumentCalls().push_back("Apply " + std::to_string(code) +
                              (window->GetProgressBarWind() != nullptr ? " progress" : ""));
}
void CRoutaDoc::Update(int code, unsigned char asNew, unsigned char reset) {
    // Whether the main window showed its progress window around the exchange.
    CRoutaMainWind* window = CRoutaMainWind::Instance();
    DocumentCalls().push_back("Update " + std::to_string(code) + " " + std::to_string(asNew) + " " +
                              std::to_string(reset) + (window->GetProgressBarWind() != nullptr ? " progress" : ""));
}
void CRoutaDoc::UpdateObjects() { DocumentCalls().push_back("UpdateObjects"); }
void CRoutaDoc::ApplyObjects() { DocumentCalls().push_back("ApplyObjects"); }
void CRoutaDoc::SyncObjects() { DocumentCalls().push_back("SyncObjects"); }
void CRoutaDoc::NewObjects() { DocumentCalls().push_back("NewObjects"); }
void CRoutaDoc::AutoLoadObjects() { DocumentCalls().push_back("AutoLoadObjects"); }
