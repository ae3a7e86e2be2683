/*
 * Keeps the list of open documents and carries out their closing, saving, reverting and quitting.
 * Both the close command and the quit path ask about unsaved changes first, save through
 * SaveBeforeClosing when told to, and go on only when nothing was cancelled. A single-window
 * document turns the removal of its window into the same close, so the question comes up there
 * too. Documents end with delete this, so they must live on the heap, and a caller must not touch
 * one after a close or quit that answered true.
 */
#include "LDocument.h"

#include <algorithm>

#include "LFile.h"
#include "LWindow.h"

TArray<LDocument*> LDocument::sDocumentList;

LDocument::LDocument(LCommander* super) : LCommander(super) { sDocumentList.AddItem(this); }

// Leaving the list here keeps FindByFileSpec from handing out a pointer to a document that is
// gone.
LDocument::~LDocument() {
    sDocumentList.Remove(this);
    sUpdateCommandStatus = true;
}

LDocument* LDocument::FindByFileSpec(const FSSpec& fileSpec) {
    for (LDocument* document : sDocumentList) {
        if (document->UsesFileSpec(fileSpec)) {
            return document;
        }
    }
    return nullptr;
}

bool LDocument::UsesFileSpec(const FSSpec&) const { return false; }

bool LDocument::IsModified() { return mIsModified; }

// Save and Revert depend on this flag, so the menus are asked again, but only when it really
// changes.
void LDocument::SetModified(bool modified) {
    if (mIsModified != modified) {
        mIsModified = modified;
        sUpdateCommandStatus = true;
    }
}

StringPtr LDocument::GetDescriptor(Str255 outDescriptor) const {
    static const char untitled[] = "untitled";
    // A Pascal string has its length in the first byte. The sizeof counts the closing zero as
    // well, so 9 - 1 = 8 is stored.
    outDescriptor[0] = sizeof untitled - 1;
    std::copy_n(untitled, sizeof untitled - 1, outDescriptor + 1);
    return outDescriptor;
}

bool LDocument::AskSaveAs(FSSpec& outSpec, bool) {
    Str255 name;
    GetDescriptor(name);
    bool replacing = false;
    return UNavServicesDialogs::AskSaveFile(name, GetFileType(), outSpec, replacing);
}

SInt16 LDocument::AskSaveChanges(bool quitting) {
    // Brings the document forward first, so that the person sees what the question is about.
    MakeCurrent();
    Str255 name;
    GetDescriptor(name);
    const unsigned char app[] = {4, 'T', 'a', 'r', 'n'};
    return UNavServicesDialogs::AskSaveChanges(name, app, quitting);
}

bool LDocument::SaveBeforeClosing() {
    // DoSave returns nothing, so success is read from the modified flag: an override that saves
    // without clearing it keeps the document from closing.
    if (mIsSpecified) {
        // A save that failed (its document told the person why) leaves the changes unsaved: the document stays.
        DoSave();
        return !IsModified();
    }
    FSSpec fileSpec{};
    return AskSaveAs(fileSpec, false);
}

bool LDocument::AttemptClose(bool) {
    if (IsModified()) {
        const SInt16 answer = AskSaveChanges(false);
        // SaveBeforeClosing runs only for the answer to save; the answer not to save falls through
        // and the changes are dropped.
        if (answer == answer_Cancel || (answer == answer_Save && !SaveBeforeClosing())) {
            return false;
        }
    }
    Close();
    return true;
}

void LDocument::Close() {
    // The super commander may refuse, and then the document stays open; without one nobody can
    // object.
    if (GetSuperCommander() == nullptr || GetSuperCommander()->AllowSubRemoval(this)) {
        delete this;
    }
}

bool LDocument::AttemptQuitSelf(SInt32 saveOption) {
    if (IsModified() && saveOption != kAENo) {
        // With kAENo the changes are dropped unasked; with kAEAsk the answer replaces this one;
        // with other options the document is saved without a question.
        SInt16 answer = answer_Save;
        if (saveOption == kAEAsk) {
            answer = AskSaveChanges(true);
        }
        if (answer == answer_Cancel || (answer == answer_Save && !SaveBeforeClosing())) {
            return false;
        }
    }
    delete this;
    return true;
}

bool LDocument::ObeyCommand(CommandT command, void*) {
    switch (command) {
        case cmd_Close:
            AttemptClose(true);
            return true;
        case cmd_Save:
            if (mIsSpecified) {
                DoSave();
            } else {
                FSSpec fileSpec{};
                AskSaveAs(fileSpec, true);
            }
            return true;
        case cmd_SaveAs: {
            FSSpec fileSpec{};
            AskSaveAs(fileSpec, true);
            return true;
        }
        case cmd_Revert:
            DoRevert();
            return true;
        default:
            return false;
    }
}

void LDocument::FindCommandStatus(CommandT command, bool& enabled, bool& usesMark, UInt16& mark, Str255 name) {
    switch (command) {
        case cmd_Close:
        case cmd_SaveAs:
            enabled = true;
            return;
        case cmd_Save:
            // An untitled document can be saved even when unchanged, as it has no file yet; Revert
            // needs both a change to drop and a file to go back to.
            enabled = IsModified() || !mIsSpecified;
            return;
        case cmd_Revert:
            enabled = IsModified() && mIsSpecified;
            return;
        default:
            LCommander::FindCommandStatus(command, enabled, usesMark, mark, name);
    }
}

LSingleDoc::LSingleDoc(LCommander* super) : LDocument(super) {}

LSingleDoc::~LSingleDoc() { delete mFile; }

void LSingleDoc::SetFile(LFile* file) {
    // Setting the same file again must not delete it; passing null deletes the old file and leaves
    // none.
    if (file != mFile) {
        delete mFile;
        mFile = file;
    }
}

bool LSingleDoc::UsesFileSpec(const FSSpec& fileSpec) const {
    return mFile != nullptr && mFile->UsesSpecifier(fileSpec);
}

bool LSingleDoc::AllowSubRemoval(LCommander* sub) {
    if (mWindow != nullptr && sub == mWindow) {
        // The close may delete this document, so no member may be used after it. The answer is
        // false either way, because the close has taken the place of the plain removal.
        AttemptClose(true);
        return false;
    }
    return true;
}

StringPtr LSingleDoc::GetDescriptor(Str255 outDescriptor) const {
    if (mWindow != nullptr) {
        return mWindow->GetDescriptor(outDescriptor);
    }
    return LDocument::GetDescriptor(outDescriptor);
}

void LSingleDoc::MakeCurrent() {
    if (mWindow != nullptr) {
        mWindow->Select();
    }
}
