// The document's put-file sheet for Save As and for the template save: titled with the document's name, it
// proposes that name for the save, shows the configuration and template files (the kind saved first), and hands
// the chosen file to the document through its save callback.
#pragma once

#include "Navigation.h"

class CRoutaDoc;

class CNavSaveDialog {
public:
    // (owner, the file, a file type the document ignores, replacing, template) → 0 when the file was saved. The
    // file is named by its record, which can name a file not made yet: nothing is made before the save's text is.
    using SaveCallback = SInt32 (*)(void* owner, const FSSpec& file, UInt32 fileType, UInt8 replacing,
                                    UInt32 asTemplate);

    CNavSaveDialog() = default;
    ~CNavSaveDialog();
    CNavSaveDialog(const CNavSaveDialog&) = delete;
    CNavSaveDialog& operator=(const CNavSaveDialog&) = delete;

    OSStatus Init(WindowRef parent, UInt32 asTemplate);
    OSStatus ReInit(WindowRef parent, UInt32 asTemplate);
    OSStatus CreatePutFileDialog(NavEventProcPtr callback);
    OSStatus Run();
    void SetSaveCallback(SaveCallback callback, CRoutaDoc* owner);
    OSStatus SaveAs(const NavReplyRecord& reply);
    static void NavModernEventProc(NavEventCallbackMessage selector, NavCBRecPtr parameters, void* dialog);

private:
    WindowRef mParent = nullptr;
    UInt32 mTemplate = 0;
    NavDialogRef mDialog = nullptr;
    NavDialogCreationOptions mOptions{};
    NavEventUPP mEventProc = nullptr;
    CRoutaDoc* mOwner = nullptr;
    SaveCallback mSaveCallback = nullptr;
};

// The sheet's save callback: the chosen file to the owner document's SheetsSaveAs; 0 when it saved it.
SInt32 WriteFileCallback(void* owner, const FSSpec& file, UInt32 fileType, UInt8 replacing, UInt32 asTemplate);
