// The framework's Navigation Services dialogs: choosing files to open, a place to save, and whether to save
// changes. Each asks through the Navigation Services stand-in (and so through the answerer).
#pragma once

#include <vector>

#include "Files.h"
#include "Navigation.h"

// AskSaveChanges' answers.
enum : SInt16 { answer_Save = 1, answer_Cancel = 2, answer_DontSave = 3 };

class UNavServicesDialogs {
public:
    static void Load();
    static void Unload();
    // answer_Save, answer_Cancel or answer_DontSave. The names as Mac Roman Pascal strings, or as Unicode strings,
    // so that a document's name shows as its file is named.
    static SInt16 AskSaveChanges(ConstStr255Param documentName, ConstStr255Param appName, bool quitting);
    static SInt16 AskSaveChanges(CFStringRef documentName, CFStringRef appName, bool quitting);
    // The chosen place; false when cancelled.
    static bool AskSaveFile(ConstStr255Param defaultName, OSType fileType, FSSpec& outSpec, bool& outReplacing,
                            NavDialogOptionFlags flags = kNavDefaultNavDlogOptions);
};

class LFileChooser {
public:
    LFileChooser() = default;
    NavDialogCreationOptions* GetDialogOptions() { return &mOptions; }
    // Asks for files of the listed types (null: all); true when some were chosen.
    bool AskOpenFile(NavTypeListHandle types);
    SInt32 GetNumberOfFiles() const { return static_cast<SInt32>(mFiles.size()); }
    // index counts from 1; false when there is no such file.
    bool GetFileSpec(SInt32 index, FSSpec& outSpec) const;

private:
    NavDialogCreationOptions mOptions = [] {
        NavDialogCreationOptions o{};
        NavGetDefaultDialogCreationOptions(&o);
        return o;
    }();
    std::vector<FSSpec> mFiles;
};
