// Documents: commanders that own a file and windows, know whether they were changed (modified) and whether they
// have a file yet (specified), and ask before changes are lost. Every open document is in sDocumentList.
#pragma once

#include <string>

#include "LCommander.h"
#include "LModelObject.h"
#include "TArray.h"
#include "UNavServicesDialogs.h"

struct FSSpec;
class LFile;
class LWindow;

class LDocument : public LCommander, public LModelObject {
public:
    static TArray<LDocument*> sDocumentList;

    explicit LDocument(LCommander* super);
    ~LDocument() override;

    // The open document using that file, or null.
    static LDocument* FindByFileSpec(const FSSpec& fileSpec);
    virtual bool UsesFileSpec(const FSSpec& fileSpec) const;

    virtual bool IsModified();
    virtual void SetModified(bool modified);
    bool IsSpecified() const { return mIsSpecified; }
    void SetSpecified(bool specified) { mIsSpecified = specified; }
    virtual StringPtr GetDescriptor(Str255 outDescriptor) const;
    virtual OSType GetFileType() const { return FOUR_CHAR_CODE("TEXT"); }

    virtual void MakeCurrent() {}
    // Asks about unsaved changes (when modified), saves when told to, and closes; false when cancelled.
    virtual bool AttemptClose(bool recordIt);
    virtual void Close();
    // Saves in place; a save that succeeds leaves the document unmodified, one that fails leaves it modified.
    virtual void DoSave() {}
    virtual void DoRevert() {}
    // Asks where to save; false when cancelled.
    virtual bool AskSaveAs(FSSpec& outSpec, bool recordIt);
    // Through the Navigation Services save-changes question: answer_Save, answer_Cancel or answer_DontSave.
    virtual SInt16 AskSaveChanges(bool quitting);

    bool ObeyCommand(CommandT command, void* param) override;
    void FindCommandStatus(CommandT command, bool& enabled, bool& usesMark, UInt16& mark, Str255 name) override;

protected:
    bool AttemptQuitSelf(SInt32 saveOption) override;
    // Saves a modified document in place or, untitled, where AskSaveAs says; false when cancelled or when the
    // document is still modified after DoSave (a save that failed).
    bool SaveBeforeClosing();

    bool mIsModified = false;
    bool mIsSpecified = false;
};

// A document with one window and one file.
class LSingleDoc : public LDocument {
public:
    explicit LSingleDoc(LCommander* super);
    ~LSingleDoc() override;

    LWindow* GetWindow() const { return mWindow; }
    void SetWindow(LWindow* window) { mWindow = window; }
    LFile* GetFile() const { return mFile; }
    // The document owns the file.
    void SetFile(LFile* file);

    bool UsesFileSpec(const FSSpec& fileSpec) const override;
    // Closing the document's window closes the document (asking first); other subcommanders may go.
    bool AllowSubRemoval(LCommander* sub) override;
    StringPtr GetDescriptor(Str255 outDescriptor) const override;
    void MakeCurrent() override;

protected:
    LWindow* mWindow = nullptr;
    LFile* mFile = nullptr;
};
