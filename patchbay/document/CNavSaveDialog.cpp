#include "CNavSaveDialog.h"

#include <cstdint>
#include <string>
#include <vector>

#include "CRoutaDoc.h"
#include "DocumentFiles.h"
#include "LCommander.h"

namespace {

// The sheet is modal to the document window only.
constexpr WindowModality kSheet = kWindowModalityWindowModal;
// The longest name a put-file reply carries.
constexpr CFIndex kMaxNameUnits = 255;

std::string UTF8(CFStringRef text) {
    if (text == nullptr) return {};
    std::vector<char> buffer(static_cast<std::size_t>(CFStringGetMaximumSizeForEncoding(CFStringGetLength(text),
                                                                                        kCFStringEncodingUTF8)) + 1);
    if (!CFStringGetCString(text, buffer.data(), static_cast<CFIndex>(buffer.size()), kCFStringEncodingUTF8)) return {};
    return buffer.data();
}

// UTF-16 units of a UTF-8 text (malformed bytes are taken as Latin-1 characters).
std::vector<UniChar> UTF16(const std::string& text) {
    std::vector<UniChar> units;
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        const std::size_t length = byte < 0x80 ? 1 : (byte >> 5) == 0x6 ? 2 : (byte >> 4) == 0xE ? 3 : (byte >> 3) == 0x1E ? 4 : 0;
        bool valid = length != 0 && i + length <= text.size();
        std::uint32_t code = length == 1 ? byte : length == 2 ? byte & 0x1Fu : length == 3 ? byte & 0x0Fu : byte & 0x07u;
        for (std::size_t k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            valid = (next & 0xC0) == 0x80;
            code = (code << 6) | (next & 0x3Fu);
        }
        if (!valid) {
            units.push_back(byte);
            ++i;
            continue;
        }
        if (code >= 0x10000) {
            code -= 0x10000;
            units.push_back(static_cast<UniChar>(0xD800 + (code >> 10)));
            units.push_back(static_cast<UniChar>(0xDC00 + (code & 0x3FF)));
        } else {
            units.push_back(static_cast<UniChar>(code));
        }
        i += length;
    }
    return units;
}

}  // namespace

CNavSaveDialog::~CNavSaveDialog() {
    if (mOptions.saveFileName != nullptr) CFRelease(mOptions.saveFileName);
    if (mOptions.clientName != nullptr) CFRelease(mOptions.clientName);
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
    unsigned char name[256] = {0};
    if (mOwner != nullptr) mOwner->GetMyDescriptor(name, mTemplate);
    const std::string text(reinterpret_cast<const char*>(name + 1), name[0]);
    CFStringRef proposed = CFStringCreateWithCString(nullptr, text.c_str(), kCFStringEncodingUTF8);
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
    const std::string name = UTF8(reply.saveFileName);
    std::vector<UniChar> units = UTF16(name);
    if (static_cast<CFIndex>(units.size()) > kMaxNameUnits) units.resize(kMaxNameUnits);
    FSRef file;
    status = FSMakeFSRefUnicode(&folder, static_cast<UniCharCount>(units.size()), units.data(), 0, &file);
    // A file being replaced stays whole until the saved text takes its place; a new one is made empty for the
    // save to fill, and goes again when the save fails.
    bool made = false;
    if (status == noErr && !reply.replacing) {
        status = dupFNErr;
    } else if (status == fnfErr) {
        status = FSCreateFileUnicode(&folder, static_cast<UniCharCount>(units.size()), units.data(), kFSCatInfoNone,
                                     nullptr, &file, nullptr);
        made = status == noErr;
    }
    if (status != noErr) {
        // Nothing was written: the user hears why rather than taking the sheet's closing for a save.
        FileOpenAlertNamed(status, name);
        return status;
    }
    if (mSaveCallback != nullptr &&
        mSaveCallback(mOwner, file, FOUR_CHAR_CODE("TEXT"), reply.replacing, mTemplate) != noErr && made) {
        FSDeleteObject(&file);
    }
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
                // The folder chosen went away before the save: the person hears so, rather than nothing.
                FileOpenAlertNamed(status == fnfErr ? dirNFErr : status,
                                   UTF8(NavDialogGetSaveFileName(parameters->context)));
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

SInt32 WriteFileCallback(void* owner, FSRef ref, UInt32, UInt8 replacing, UInt32 asTemplate) {
    FSSpec fileSpec{};
    // A name the older record cannot hold is not saved; the user hears why.
    if (const OSErr status = FSGetCatalogInfo(&ref, kFSCatInfoNone, nullptr, nullptr, &fileSpec, nullptr); status != noErr) {
        FileOpenAlertFSRef(status, &ref);
        return status;
    }
    return static_cast<CRoutaDoc*>(owner)->SheetsSaveAs(&fileSpec, replacing, &ref, asTemplate) ? SInt32{noErr}
                                                                                                 : SInt32{ioErr};
}
