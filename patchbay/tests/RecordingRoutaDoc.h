// The document as the application tests see it: every construction recorded with its arguments, and the
// attribute-dialog answer set by the test.
#pragma once

#include <string>
#include <vector>

#include "CRoutaDoc.h"

namespace routa_test {

struct MadeDocument {
    std::string file;  // the FSSpec record's name; empty for the live network
    bool openAsTemplate = false;
    bool resetNetwork = false;
    bool operator==(const MadeDocument&) const = default;
};

std::vector<MadeDocument>& MadeDocuments();
// What CheckAttrDialog answers for every document.
void SetAttributeDialogOpen(bool open);
bool AttributeDialogOpen();
// Deletes every open document and forgets the records.
void ForgetDocuments();

}  // namespace routa_test
