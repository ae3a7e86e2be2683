// The patchbay's document as the application's tests see it: a plain PowerPlant document with a plain window that
// records every construction with its arguments and answers the attribute-dialog question as the test sets it.
#pragma once

#include <string>
#include <vector>

#include "IRoutaWindowDoc.h"
#include "LDocument.h"

namespace routa_test {

struct MadeDocument {
    std::string file;  // the FSSpec record's name; empty for the live network
    bool openAsTemplate = false;
    bool resetNetwork = false;
    bool operator==(const MadeDocument&) const = default;
};

class RecordingRoutaDoc : public LSingleDoc, public IRoutaWindowDoc {
public:
    // A new document replaces the others, as the patchbay's does.
    RecordingRoutaDoc(LCommander* super, FSSpec* file, bool openAsTemplate, bool resetNetwork);

    void SetModified(bool modified) override { LSingleDoc::SetModified(modified); }
    bool AskSaveAs(FSSpec&, bool) override { return false; }
    bool CheckAttrDialog() override;
    bool IsSaveSheetOpen() const override { return false; }
    // The main window's forwarding reaches nothing here.
    void TimerJob(SInt32) override {}
    void Apply(int) override {}
    void Update(int, UInt8, UInt8) override {}
    bool UpdateObjects() override { return false; }
    void ApplyObjects() override {}
    void SyncObjects() override {}
    void NewObjects() override {}
    void AutoLoadObjects() override {}
};

// The application's document maker over recording documents.
LSingleDoc* MakeRecordingDocument(LCommander* super, FSSpec* file, bool openAsTemplate, bool resetNetwork);
// The first open document, or null.
LDocument* FindDocument();

std::vector<MadeDocument>& MadeDocuments();
// What CheckAttrDialog answers for every document.
void SetAttributeDialogOpen(bool open);
bool AttributeDialogOpen();
// Deletes every open document and forgets the records.
void ForgetDocuments();

}  // namespace routa_test
