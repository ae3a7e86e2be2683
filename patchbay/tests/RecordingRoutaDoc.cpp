/*
 * Stands in for the document class in the application tests, keeping a record of each construction
 * in place of doing document work. The constructor closes the other open documents and appends its
 * arguments to a shared list, which the tests read through MadeDocuments. That list and the dialog
 * flag live for the whole process, so a test has to call ForgetDocuments to start from a known
 * state.
 */
#include "RecordingRoutaDoc.h"

#include "Files.h"

namespace routa_test {
namespace {
bool gAttributeDialogOpen = false;
}  // namespace

std::vector<MadeDocument>& MadeDocuments() {
    static std::vector<MadeDocument> made;
    return made;
}

void SetAttributeDialogOpen(bool open) { gAttributeDialogOpen = open; }
bool AttributeDialogOpen() { return gAttributeDialogOpen; }

// The loop relies on each deletion taking the document out of the static list; the count would
// otherwise never reach 0.
void ForgetDocuments() {
    while (LDocument::sDocumentList.GetCount() > 0) delete *LDocument::sDocumentList.begin();
    MadeDocuments().clear();
    gAttributeDialogOpen = false;
}

}  // namespace routa_test

CRoutaDoc::CRoutaDoc(LCommander* super, FSSpec* file, bool openAsTemplate, bool resetNetwork) : LSingleDoc(super) {
    // A new document replaces the others, as the patchbay's does.
    while (LDocument::sDocumentList.GetCount() > 1) {
        // Deleting changes the list being walked, so the walk stops at once and the outer loop
        // starts it again. It ends when this document, already listed by its base class, is the
        // only one left.
        for (LDocument* other : LDocument::sDocumentList) {
            if (other != this) {
                delete other;
                break;
            }
        }
    }
    routa_test::MadeDocuments().push_back(
        {file != nullptr ? std::string(reinterpret_cast<const char*>(file->name + 1), file->name[0]) : std::string(),
         openAsTemplate, resetNetwork});
}

CRoutaDoc::~CRoutaDoc() = default;

LDocument* CRoutaDoc::FindDocument() {
    return LDocument::sDocumentList.GetCount() > 0 ? *LDocument::sDocumentList.begin() : nullptr;
}

bool CRoutaDoc::CheckAttrDialog() { return routa_test::AttributeDialogOpen(); }

// The main window's forwarding reaches nothing here.
void CRoutaDoc::TimerJob(SInt32) {}
void CRoutaDoc::Apply(int) {}
void CRoutaDoc::Update(int, unsigned char, unsigned char) {}
void CRoutaDoc::UpdateObjects() {}
void CRoutaDoc::ApplyObjects() {}
void CRoutaDoc::SyncObjects() {}
void CRoutaDoc::NewObjects() {}
void CRoutaDoc::AutoLoadObjects() {}
