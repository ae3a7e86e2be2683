/*
 * Runs the save-changes, save-as and open dialogs and turns their replies into answer codes and
 * FSSpec records. Each call follows the same order: fill the options, create the dialog, run it,
 * read the user action, take the reply if one is needed, then dispose of the reply and the dialog.
 * A dialog that cannot be created counts as cancelled. The open dialog keeps its result in the
 * chooser, where it stays until the next AskOpenFile.
 */
#include "UNavServicesDialogs.h"

#include "CFString.h"

namespace {

// Releases the option strings this file made.
struct StOptionStrings {
    // Every string made is owned here until the scope ends, so the object has to outlive the
    // dialog whose options point at its strings.
    std::vector<CFStringRef> made;
    CFStringRef Make(ConstStr255Param text) {
        if (text == nullptr) {
            return nullptr;
        }
        CFStringRef s = CFStringCreateWithPascalString(nullptr, text, kCFStringEncodingMacRoman);
        made.push_back(s);
        return s;
    }
    StOptionStrings() = default;
    StOptionStrings(const StOptionStrings&) = delete;
    StOptionStrings& operator=(const StOptionStrings&) = delete;
    ~StOptionStrings() {
        for (CFStringRef s : made) {
            if (s != nullptr) {
                CFRelease(s);
            }
        }
    }
};

// A request mask of 0 asks for no catalogue fields; only the FSSpec is filled in.
bool fileSpecFromRef(const FSRef& ref, FSSpec& fileSpec) {
    return FSGetCatalogInfo(&ref, 0, nullptr, nullptr, &fileSpec, nullptr) == noErr;
}

}  // namespace

void UNavServicesDialogs::Load() { NavLoad(); }

void UNavServicesDialogs::Unload() { NavUnload(); }

SInt16 UNavServicesDialogs::AskSaveChanges(ConstStr255Param documentName, ConstStr255Param appName, bool quitting) {
    // Lives until the other overload has returned, and so until its dialog is disposed of.
    StOptionStrings strings;
    return AskSaveChanges(strings.Make(documentName), strings.Make(appName), quitting);
}

SInt16 UNavServicesDialogs::AskSaveChanges(CFStringRef documentName, CFStringRef appName, bool quitting) {
    NavDialogCreationOptions options{};
    // The defaults come first, since filling them in later would overwrite the fields set below.
    NavGetDefaultDialogCreationOptions(&options);
    options.saveFileName = documentName;
    options.clientName = appName;
    options.modality = kWindowModalityAppModal;
    NavDialogRef dialog = nullptr;
    if (NavCreateAskSaveChangesDialog(&options,
                                      quitting ? kNavSaveChangesQuittingApplication : kNavSaveChangesClosingDocument,
                                      nullptr, nullptr, &dialog) != noErr) {
        // Without a dialog nobody has agreed to lose the changes, so the answer is the one that
        // stops the close or quit.
        return answer_Cancel;
    }
    NavDialogRun(dialog);
    const NavUserAction action = NavDialogGetUserAction(dialog);
    NavDialogDispose(dialog);
    switch (action) {
        case kNavUserActionSaveChanges:
            return answer_Save;
        case kNavUserActionDontSaveChanges:
            return answer_DontSave;
        // Whatever else ended the dialog counts as Cancel, so changes are dropped only on an
        // explicit Don't Save.
        default:
            return answer_Cancel;
    }
}

bool UNavServicesDialogs::AskSaveFile(ConstStr255Param defaultName, OSType fileType, FSSpec& outSpec,
                                      bool& outReplacing, NavDialogOptionFlags flags) {
    NavDialogCreationOptions options{};
    NavGetDefaultDialogCreationOptions(&options);
    StOptionStrings strings;
    options.saveFileName = strings.Make(defaultName);
    options.optionFlags = flags;
    options.modality = kWindowModalityAppModal;
    NavDialogRef dialog = nullptr;
    if (NavCreatePutFileDialog(&options, fileType, 0, nullptr, nullptr, &dialog) != noErr) {
        return false;
    }
    NavDialogRun(dialog);
    NavReplyRecord reply{};
    bool chosen = false;
    // The reply is asked for only after a Save action; on a cancel the test stops at the first
    // condition and chosen stays false.
    if (NavDialogGetUserAction(dialog) == kNavUserActionSaveAs && NavDialogGetReply(dialog, &reply) == noErr &&
        reply.validRecord) {
        FSRef folder;
        AEKeyword keyword = 0;
        DescType type = 0;
        Size size = 0;
        // For a save, item 1 of the selection is the destination folder; the file's name comes
        // separately in saveFileName.
        if (AEGetNthPtr(&reply.selection, 1, typeFSRef, &keyword, &type, &folder, sizeof folder, &size) == noErr) {
            FSSpec folderSpec{};
            FSCatalogInfo info{};
            // FSMakeFSSpec needs the folder's own directory id. The folder's FSSpec gives the
            // volume, but its parID names the folder's parent, so a second call fetches the node
            // id.
            if (fileSpecFromRef(folder, folderSpec) &&
                FSGetCatalogInfo(&folder, kFSCatInfoNodeID, &info, nullptr, nullptr, nullptr) == noErr) {
                Str255 name = {0};
                CFStringGetPascalString(reply.saveFileName, name, sizeof name, kCFStringEncodingMacRoman);
                // A file that does not exist yet (fnfErr) still gets its FSSpec record: it is the one to create.
                const OSErr err = FSMakeFSSpec(folderSpec.vRefNum, static_cast<SInt32>(info.nodeID), name, &outSpec);
                chosen = err == noErr || err == fnfErr;
                // Written only once the folder has been resolved; callers should read it only when
                // the result is true.
                outReplacing = reply.replacing != 0;
            }
        }
        NavDisposeReply(&reply);
    }
    NavDialogDispose(dialog);
    return chosen;
}

bool LFileChooser::AskOpenFile(NavTypeListHandle types) {
    // Cleared before anything can fail, so a cancelled or failed dialog leaves no files from an
    // earlier choice.
    mFiles.clear();
    NavDialogRef dialog = nullptr;
    if (NavCreateGetFileDialog(&mOptions, types, nullptr, nullptr, nullptr, nullptr, &dialog) != noErr) {
        return false;
    }
    NavDialogRun(dialog);
    NavReplyRecord reply{};
    if (NavDialogGetUserAction(dialog) == kNavUserActionOpen && NavDialogGetReply(dialog, &reply) == noErr &&
        reply.validRecord) {
        SInt32 count = 0;
        AECountItems(&reply.selection, &count);
        // Apple event lists count from 1, so the last index is count itself. If counting fails,
        // count stays 0 and the loop does not run.
        for (SInt32 i = 1; i <= count; ++i) {
            FSRef ref;
            AEKeyword keyword = 0;
            DescType type = 0;
            Size size = 0;
            FSSpec fileSpec{};
            // An item that cannot be turned into an FSSpec is skipped, so mFiles may hold fewer
            // files than were selected.
            if (AEGetNthPtr(&reply.selection, i, typeFSRef, &keyword, &type, &ref, sizeof ref, &size) == noErr &&
                fileSpecFromRef(ref, fileSpec)) {
                mFiles.push_back(fileSpec);
            }
        }
        NavDisposeReply(&reply);
    }
    NavDialogDispose(dialog);
    return !mFiles.empty();
}

bool LFileChooser::GetFileSpec(SInt32 index, FSSpec& outSpec) const {
    // With three files, indexes 1 to 3 read mFiles[0] to mFiles[2]; 0 and 4 return false and leave
    // outSpec untouched.
    if (index < 1 || index > GetNumberOfFiles()) {
        return false;
    }
    outSpec = mFiles[static_cast<std::size_t>(index - 1)];
    return true;
}
