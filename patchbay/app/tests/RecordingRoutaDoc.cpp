/*
 * Stands in for the patchbay's document: each construction deletes the documents already open,
 * appends its arguments to a shared record and shows a plain window. The record and the
 * attribute-dialog flag outlive the documents, so a test starts clean only after ForgetDocuments.
 */
#include "RecordingRoutaDoc.h"

#include "Files.h"
#include "LWindow.h"

namespace routa_test {
namespace {
bool gAttributeDialogOpen = false;
}  // namespace

RecordingRoutaDoc::RecordingRoutaDoc(LCommander* super, FSSpec* file, bool openAsTemplate, bool resetNetwork)
    : LSingleDoc(super) {
    // Deleting a document changes the list being walked, so the inner loop stops after one
    // deletion and the search starts afresh. This document is in the list already, which is why
    // the count ends at 1 and not 0.
    while (LDocument::sDocumentList.GetCount() > 1) {
        for (LDocument* other : LDocument::sDocumentList) {
            if (other != this) {
                delete other;
                break;
            }
        }
    }
    MadeDocuments().push_back(
        {file != nullptr ? std::string(reinterpret_cast<const char*>(file->name + 1), file->name[0]) : std::string(),
         openAsTemplate, resetNetwork});
    // Its window, made and shown as the patchbay's document shows its main window: in front, not selected.
    SWindowInfo info;
    info.title = "untitled";
    mWindow = new LWindow(info, this);
    mWindow->Show();
}

bool RecordingRoutaDoc::CheckAttrDialog() { return AttributeDialogOpen(); }

LSingleDoc* MakeRecordingDocument(LCommander* super, FSSpec* file, bool openAsTemplate, bool resetNetwork) {
    return new RecordingRoutaDoc(super, file, openAsTemplate, resetNetwork);
}

LDocument* FindDocument() {
    return LDocument::sDocumentList.GetCount() > 0 ? *LDocument::sDocumentList.begin() : nullptr;
}

std::vector<MadeDocument>& MadeDocuments() {
    // Made at the first call and kept until the program ends.
    static std::vector<MadeDocument> made;
    return made;
}

void SetAttributeDialogOpen(bool open) { gAttributeDialogOpen = open; }
bool AttributeDialogOpen() { return gAttributeDialogOpen; }

void ForgetDocuments() {
    while (LDocument::sDocumentList.GetCount() > 0) delete *LDocument::sDocumentList.begin();
    MadeDocuments().clear();
    gAttributeDialogOpen = false;
}

}  // namespace routa_test
