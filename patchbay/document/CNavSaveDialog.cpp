#include "CNavSaveDialog.h"

#include <string>
#include <vector>

#include "CRoutaDoc.h"
#include "ConfigurationFileCheck.h"
#include "DocumentFiles.h"
#include "LCommander.h"
#include "TarnMessageBox.h"
#include "TarnMessageNumbers.h"

namespace {

// The sheet is modal to the document window only.
constexpr WindowModality kSheet = kWindowModalityWindowModal;
// The name of GetMyDescriptor's mode that leaves it as it is: the sheet's title.
constexpr UInt32 kNameAsItIs = 3;
// The files the sheet shows, as the menu application's dialogs name them; the kind saved comes first.
constexpr const char* kConfigurationFiles = "Tarn Configuration Files (*.tnc)";
constexpr const char* kTemplateFiles = "Tarn Template Files (*.tnx)";

std::string UTF8(CFStringRef text) {
    if (text == nullptr) return {};
    std::vector<char> buffer(static_cast<std::size_t>(CFStringGetMaximumSizeForEncoding(CFStringGetLength(text),
                                                                                        kCFStringEncodingUTF8)) + 1);
    if (!CFStringGetCString(text, buffer.data(), static_cast<CFIndex>(buffer.size()), kCFStringEncodingUTF8)) return {};
    return buffer.data();
}

// The document's name in a mode of GetMyDescriptor, as a new string.
CFStringRef DocumentName(CRoutaDoc* owner, UInt32 mode) {
    unsigned char name[256] = {0};
    if (owner != nullptr) owner->GetMyDescriptor(name, mode);
    const std::string text(reinterpret_cast<const char*>(name + 1), name[0]);
    return CFStringCreateWithCString(nullptr, text.c_str(), kCFStringEncodingUTF8);
}

// The file types the sheet shows, the one saved first.
CFArrayRef FileTypes(UInt32 asTemplate) {
    CFStringRef configurations = CFStringCreateWithCString(nullptr, kConfigurationFiles, kCFStringEncodingUTF8);
    CFStringRef templates = CFStringCreateWithCString(nullptr, kTemplateFiles, kCFStringEncodingUTF8);
    const void* types[] = {asTemplate != 0 ? templates : configurations, asTemplate != 0 ? configurations : templates};
    CFArrayRef list = CFArrayCreate(nullptr, types, 2, &kCFTypeArrayCallBacks);
    CFRelease(configurations);
    CFRelease(templates);
    return list;
}

// Puts a new value in an option that holds its own reference.
template <typename Ref>
void Replace(Ref& option, Ref value) {
    if (option != nullptr) CFRelease(option);
    option = value;
}

// The record of the file of that name in the folder: noErr when the file is there, fnfErr when only the folder
// is (the record names the file to make), dirNFErr when the folder is gone, bdNamErr for a name no file can have,
// dupFNErr when the record would be another file's too (`other` names that file). Any name the file system takes
// has a record (a long one, a short name that stands for it) unless another file's has taken it.
OSErr RecordOf(const FSRef& folder, CFStringRef name, FSSpec& file, std::string& other) {
    if (name == nullptr) return bdNamErr;
    const std::string text = UTF8(name);
    const OSErr status = TarnFSMakeFSSpecNamed(&folder, text.c_str(), &file);
    char shared[256] = {0};
    if (status == dupFNErr && TarnFSRecordSharedWith(&folder, text.c_str(), shared, sizeof shared) == noErr) {
        other = shared;
    }
    return status;
}

// Why a file could not be saved (after patchbay_messages::kCannotSaveFile, ^0 its name, ^1 why), when its record
// would be another file's (^2 that file's name).
constexpr short kMsgRecordOfAnotherFile = 110;
constexpr std::size_t kPlaceholderCharacters = 6;  // ^0 and ^1 of the sentence, ^2 of why

// The person hears both names: the one typed and the file it could not be told apart from. The two names share the
// room the sentences leave.
void RecordSharedAlert(const std::string& name, const std::string& other, const std::string& folder) {
    std::string why = TarnMessageText(kMsgRecordOfAnotherFile);
    const std::size_t texts = TarnAlertLength(TarnMessageText(patchbay_messages::kCannotSaveFile)) +
                              TarnAlertLength(why) - kPlaceholderCharacters;
    const std::size_t room = kTarnAlertCharacters > texts ? (kTarnAlertCharacters - texts) / 2 : 0;
    if (const std::size_t at = why.find("^2"); at != std::string::npos) {
        why.replace(at, 2, TarnShortenedName(other, room));
    }
    FileReasonAlert(patchbay_messages::kCannotSaveFile, name, why, folder);
}

}  // namespace

CNavSaveDialog::~CNavSaveDialog() {
    if (mOptions.saveFileName != nullptr) CFRelease(mOptions.saveFileName);
    if (mOptions.clientName != nullptr) CFRelease(mOptions.clientName);
    if (mOptions.windowTitle != nullptr) CFRelease(mOptions.windowTitle);
    if (mOptions.popupExtension != nullptr) CFRelease(mOptions.popupExtension);
    if (mDialog != nullptr) NavDialogDispose(mDialog);
    if (mEventProc != nullptr) DisposeNavEventUPP(mEventProc);
}

OSStatus CNavSaveDialog::Init(WindowRef parent, UInt32 asTemplate) {
    mParent = parent;
    mTemplate = asTemplate;
    mDialog = nullptr;
    mEventProc = nullptr;
    if (parent == nullptr) return paramErr;
    const OSStatus status = NavGetDefaultDialogCreationOptions(&mOptions);
    if (status != noErr) return status;
    mOptions.saveFileName = nullptr;
    mOptions.clientName = CFStringCreateWithCString(nullptr, "Untitled", kCFStringEncodingUTF8);
    mOptions.parentWindow = parent;
    mOptions.modality = kSheet;
    mOptions.optionFlags |= kNavSupportPackages;
    return CreatePutFileDialog(NavModernEventProc);
}

OSStatus CNavSaveDialog::ReInit(WindowRef parent, UInt32 asTemplate) {
    if (mDialog != nullptr) {
        NavDialogRef open = mDialog;
        NavCustomControl(open, kNavCtlTerminate, nullptr);
        mDialog = nullptr;
    }
    mParent = parent;
    mTemplate = asTemplate;
    mOptions.parentWindow = parent;
    return CreatePutFileDialog(nullptr);
}

OSStatus CNavSaveDialog::CreatePutFileDialog(NavEventProcPtr callback) {
    if (mDialog != nullptr || mParent == nullptr) return paramErr;
    if (mEventProc == nullptr && callback != nullptr) mEventProc = NewNavEventUPP(callback);
    if (mEventProc == nullptr) return paramErr;
    CFStringRef proposed = DocumentName(mOwner, mTemplate);
    // Shown apart from its window, the sheet says whose it is; the person sees the files of both kinds.
    Replace(mOptions.windowTitle, DocumentName(mOwner, kNameAsItIs));
    Replace(mOptions.popupExtension, FileTypes(mTemplate));
    const OSStatus status = NavCreatePutFileDialog(&mOptions, FOUR_CHAR_CODE("TEXT"), FOUR_CHAR_CODE("****"),
                                                   mEventProc, this, &mDialog);
    if (status == noErr) NavDialogSetSaveFileName(mDialog, proposed);
    if (proposed != nullptr) CFRelease(proposed);
    return status;
}

OSStatus CNavSaveDialog::Run() { return mDialog != nullptr ? NavDialogRun(mDialog) : paramErr; }

void CNavSaveDialog::SetSaveCallback(SaveCallback callback, CRoutaDoc* owner) {
    mSaveCallback = callback;
    mOwner = owner;
}

OSStatus CNavSaveDialog::SaveAs(const NavReplyRecord& reply) {
    FSRef folder;
    AEKeyword keyword = 0;
    DescType type = 0;
    Size size = 0;
    OSStatus status = AEGetNthPtr(&reply.selection, 1, typeFSRef, &keyword, &type, &folder, sizeof folder, &size);
    if (status != noErr) return status;
    FSSpec file{};
    std::string other;
    status = RecordOf(folder, reply.saveFileName, file, other);
    // A file that is there is replaced only when the person said so, and stays whole until the saved text takes
    // its place; a new one is made by the save alone, once its text is whole.
    if (status == noErr && !reply.replacing) {
        status = dupFNErr;
    } else if (status == fnfErr) {
        status = noErr;
    }
    if (status != noErr) {
        // Nothing was written: the user hears why rather than taking the sheet's closing for a save.
        const std::string where = routa_files::PathOf(folder);
        if (!other.empty()) {
            RecordSharedAlert(UTF8(reply.saveFileName), other, where);
        } else {
            FileOpenAlertNamed(status, UTF8(reply.saveFileName), where);
        }
        return status;
    }
    if (mSaveCallback != nullptr) mSaveCallback(mOwner, file, FOUR_CHAR_CODE("TEXT"), reply.replacing, mTemplate);
    return status;
}

void CNavSaveDialog::NavModernEventProc(NavEventCallbackMessage selector, NavCBRecPtr parameters, void* dialog) {
    auto* self = static_cast<CNavSaveDialog*>(dialog);
    switch (selector) {
        case kNavCBUserAction: {
            NavReplyRecord reply{};
            const OSStatus status = NavDialogGetReply(parameters->context, &reply);
            if (status == noErr) {
                if (parameters->userAction == kNavUserActionSaveAs) self->SaveAs(reply);
                NavDisposeReply(&reply);
            } else if (parameters->userAction == kNavUserActionSaveAs) {
                // The folder chosen is not there (it went away before the save, or the name typed holds a folder
                // that never was): the person hears so, and which folder, rather than nothing.
                FileOpenAlertNamed(status == fnfErr ? dirNFErr : status,
                                   UTF8(NavDialogGetSaveFileName(parameters->context)),
                                   TarnNavDialogChosenFolder(parameters->context));
            }
            break;
        }
        case kNavCBTerminate:
            if (self->mOwner != nullptr) self->mOwner->SaveSheetClosed();
            if (self->mDialog != nullptr) {
                NavDialogDispose(self->mDialog);
                self->mDialog = nullptr;
            }
            break;
        default:
            break;
    }
    LCommander::SetUpdateCommandStatus(true);
}

SInt32 WriteFileCallback(void* owner, const FSSpec& file, UInt32, UInt8 replacing, UInt32 asTemplate) {
    FSSpec fileSpec = file;
    // A file not there yet has no reference until the save makes it.
    FSRef ref{};
    FSpMakeFSRef(&fileSpec, &ref);
    return static_cast<CRoutaDoc*>(owner)->SheetsSaveAs(&fileSpec, replacing, &ref, asTemplate) ? SInt32{noErr}
                                                                                                 : SInt32{ioErr};
}
