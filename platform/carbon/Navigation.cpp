/*
 * Runs the save, open and save-changes dialogs as questions to the answerer. A dialog is created
 * with its own references to the caller's strings, NavDialogRun turns it into a question and
 * stores the answer in it, and NavDialogGetReply builds the file reply from that afterwards. The
 * caller's event procedure is called along the way and may dispose of the dialog, so the code asks
 * g_live again before it goes on using one. g_mutex guards g_live and g_lastFolder and is not held
 * during a callback, since disposal locks it too.
 */
#include "Navigation.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <set>
#include <vector>
#include <sys/stat.h>

#include "Answerer.h"
#include "TarnCFStringText.h"

// options.saveFileName stays as given at creation, while the separate saveFileName follows
// NavDialogSetSaveFileName and the name chosen in a save dialog. Each holds its own reference, so
// disposal releases both.
struct __NavDialog {
    enum class Kind { PutFile, GetFile, AskSaveChanges };
    Kind kind = Kind::PutFile;
    NavDialogCreationOptions options{};  // strings retained
    NavAskSaveChangesAction saveChangesAction = 0;
    NavEventUPP proc = nullptr;
    void* clientData = nullptr;
    NavUserAction userAction = kNavUserActionNone;
    std::string chosenPath;  // the file chosen or to be saved, on this host
    CFStringRef saveFileName = nullptr;  // retained
    bool terminated = false;
};

namespace {

std::mutex g_mutex;
std::set<NavDialogRef> g_live;  // dialogs not yet disposed, so a callback that disposes one is noticed
std::string g_lastFolder;       // where the next file dialog opens

bool live(NavDialogRef dialog) {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_live.count(dialog) != 0;
}

// Retains before releasing, so that giving a slot the string it already holds does not free it in
// between. The slot must be null or own a reference, because the old value is released.
void retainInto(CFStringRef& slot, CFStringRef value) {
    if (value != nullptr) CFRetain(value);
    if (slot != nullptr) CFRelease(slot);
    slot = value;
}

std::string startFolder() {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_lastFolder.empty()) return g_lastFolder;
    const char* home = std::getenv("HOME");
    return home != nullptr ? home : "";
}

OSStatus create(__NavDialog::Kind kind, const NavDialogCreationOptions* options, NavEventUPP proc, void* clientData,
                NavDialogRef* outDialog) {
    if (outDialog == nullptr) return paramErr;
    auto* dialog = new __NavDialog;
    dialog->kind = kind;
    // The copy is shallow, so each non-null string and the extension array gets a reference that
    // NavDialogDispose gives back. Without options the fields stay zeroed and nothing is retained.
    if (options != nullptr) dialog->options = *options;
    NavDialogCreationOptions& o = dialog->options;
    for (CFStringRef s : {o.clientName, o.windowTitle, o.actionButtonLabel, o.cancelButtonLabel, o.saveFileName,
                          o.message})
        if (s != nullptr) CFRetain(s);
    if (o.popupExtension != nullptr) CFRetain(o.popupExtension);
    retainInto(dialog->saveFileName, o.saveFileName);
    dialog->proc = proc;
    dialog->clientData = clientData;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        g_live.insert(dialog);
    }
    *outDialog = dialog;
    return noErr;
}

// The file types a file dialog shows: the strings of its popup extension, each as "Name (*.ext)".
std::vector<std::string> filtersOf(CFArrayRef popupExtension) {
    std::vector<std::string> filters;
    const CFIndex count = popupExtension != nullptr ? CFArrayGetCount(popupExtension) : 0;
    for (CFIndex i = 0; i < count; ++i) {
        const auto* type = static_cast<CFStringRef>(CFArrayGetValueAtIndex(popupExtension, i));
        if (type != nullptr && CFGetTypeID(type) == CFStringGetTypeID()) filters.push_back(TarnUTF8Of(type));
    }
    return filters;
}

platform::Question questionOf(const __NavDialog& d) {
    platform::Question q;
    q.caption = TarnUTF8Of(d.options.windowTitle);
    if (q.caption.empty()) q.caption = TarnUTF8Of(d.options.clientName);
    q.text = TarnUTF8Of(d.options.message);
    q.filters = filtersOf(d.options.popupExtension);
    switch (d.kind) {
    case __NavDialog::Kind::PutFile:
        q.kind = platform::QuestionKind::SaveFile;
        q.folder = startFolder();
        q.name = TarnUTF8Of(d.saveFileName);
        break;
    case __NavDialog::Kind::GetFile:
        q.kind = platform::QuestionKind::OpenFile;
        q.folder = startFolder();
        break;
    case __NavDialog::Kind::AskSaveChanges: {
        q.kind = platform::QuestionKind::Alert;
        q.icon = platform::AlertIcon::Caution;
        const bool quitting = d.saveChangesAction == kNavSaveChangesQuittingApplication;
        q.text = "Save the changes to \"" + TarnUTF8Of(d.options.saveFileName) + "\" before " +
                 (quitting ? "quitting?" : "closing?");
        q.detail = "Changes that are not saved will be lost.";
        // The order matters: NavDialogRun reads choice 0 as save, 1 as don't save and everything
        // else as cancel.
        q.choices = {platform::Choice{"Save"}, platform::Choice{"Don't Save"}, platform::Choice{"Cancel"}};
        q.defaultChoice = 0;
        q.cancelChoice = 2;
        break;
    }
    }
    return q;
}

// The record carries the user action as it stands at this moment, so NavDialogRun sets it before
// sending kNavCBUserAction. The procedure may delete the dialog, so nothing here touches it after
// the call.
void callBack(NavDialogRef dialog, NavEventCallbackMessage message) {
    if (dialog->proc == nullptr) return;
    NavCBRec record{kNavCBRecVersion, dialog, dialog->options.parentWindow, dialog->userAction};
    dialog->proc(message, &record, dialog->clientData);
}

// Ends the dialog once: the callback hears kNavCBTerminate and may dispose of the dialog.
void terminate(NavDialogRef dialog) {
    if (dialog->terminated) return;
    // Set before the callback: a procedure that answers kNavCBTerminate with NavCustomControl
    // comes back in here and must find the dialog already ended, or the calls would recurse.
    dialog->terminated = true;
    callBack(dialog, kNavCBTerminate);
}

}  // namespace

OSStatus NavLoad() { return noErr; }

OSStatus NavUnload() { return noErr; }

OSStatus NavGetDefaultDialogCreationOptions(NavDialogCreationOptions* outOptions) {
    if (outOptions == nullptr) return paramErr;
    std::memset(outOptions, 0, sizeof *outOptions);
    outOptions->version = kNavDialogCreationOptionsVersion;
    outOptions->optionFlags = kNavDefaultNavDlogOptions;
    outOptions->location = Point{-1, -1};
    outOptions->modality = kWindowModalityAppModal;
    return noErr;
}

OSStatus NavCreatePutFileDialog(const NavDialogCreationOptions* inOptions, OSType, OSType, NavEventUPP inEventProc,
                                void* inClientData, NavDialogRef* outDialog) {
    return create(__NavDialog::Kind::PutFile, inOptions, inEventProc, inClientData, outDialog);
}

OSStatus NavCreateGetFileDialog(const NavDialogCreationOptions* inOptions, NavTypeListHandle, NavEventUPP inEventProc,
                                NavPreviewUPP, NavObjectFilterUPP, void* inClientData, NavDialogRef* outDialog) {
    return create(__NavDialog::Kind::GetFile, inOptions, inEventProc, inClientData, outDialog);
}

OSStatus NavCreateAskSaveChangesDialog(const NavDialogCreationOptions* inOptions, NavAskSaveChangesAction inAction,
                                       NavEventUPP inEventProc, void* inClientData, NavDialogRef* outDialog) {
    const OSStatus err = create(__NavDialog::Kind::AskSaveChanges, inOptions, inEventProc, inClientData, outDialog);
    if (err == noErr) (*outDialog)->saveChangesAction = inAction;
    return err;
}

OSStatus NavDialogRun(NavDialogRef inDialog) {
    if (inDialog == nullptr || !live(inDialog)) return paramErr;
    // Reset for each run, so one dialog can be run again: it gets its own kNavCBTerminate and does
    // not start with the previous choice.
    inDialog->terminated = false;
    inDialog->userAction = kNavUserActionNone;
    callBack(inDialog, kNavCBStart);
    if (!live(inDialog)) return noErr;

    const platform::Answer answer = platform::Ask(questionOf(*inDialog));
    NavUserAction action = kNavUserActionCancel;
    switch (inDialog->kind) {
    case __NavDialog::Kind::AskSaveChanges:
        action = answer.choice == 0 ? kNavUserActionSaveChanges
                 : answer.choice == 1 ? kNavUserActionDontSaveChanges
                                      : kNavUserActionCancel;
        break;
    case __NavDialog::Kind::PutFile:
    case __NavDialog::Kind::GetFile:
        // An empty path means no file was chosen, and the action stays cancel. For a save to
        // /docs/plan.txt the dialog keeps the whole path, its save name becomes plan.txt and the
        // next file dialog opens in /docs.
        if (!answer.path.empty()) {
            const bool put = inDialog->kind == __NavDialog::Kind::PutFile;
            action = put ? kNavUserActionSaveAs : kNavUserActionOpen;
            inDialog->chosenPath = answer.path;
            const std::filesystem::path chosen(answer.path);
            if (put) {
                CFStringRef name = CFStringCreateWithCString(nullptr, chosen.filename().c_str(), kCFStringEncodingUTF8);
                retainInto(inDialog->saveFileName, name);
                if (name != nullptr) CFRelease(name);
            }
            // The lock ends with this block, before the callback below, which may itself dispose
            // of the dialog and lock g_mutex; the mutex is not recursive.
            std::lock_guard<std::mutex> lock(g_mutex);
            g_lastFolder = chosen.parent_path().string();
        }
        break;
    }
    inDialog->userAction = action;
    callBack(inDialog, kNavCBUserAction);
    // The callback may have disposed of the dialog, or already ended it through NavCustomControl;
    // terminate does nothing in the second case.
    if (live(inDialog)) terminate(inDialog);
    return noErr;
}

void NavDialogDispose(NavDialogRef inDialog) {
    if (inDialog == nullptr) return;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        // Taking the dialog out of the set decides who frees it: a second call with the same
        // pointer finds nothing and returns before reading it.
        if (g_live.erase(inDialog) == 0) return;
    }
    NavDialogCreationOptions& o = inDialog->options;
    for (CFStringRef s : {o.clientName, o.windowTitle, o.actionButtonLabel, o.cancelButtonLabel, o.saveFileName,
                          o.message})
        if (s != nullptr) CFRelease(s);
    if (o.popupExtension != nullptr) CFRelease(o.popupExtension);
    if (inDialog->saveFileName != nullptr) CFRelease(inDialog->saveFileName);
    delete inDialog;
}

NavUserAction NavDialogGetUserAction(NavDialogRef inDialog) {
    return inDialog != nullptr && live(inDialog) ? inDialog->userAction : NavUserAction{kNavUserActionNone};
}

OSStatus NavDialogGetReply(NavDialogRef inDialog, NavReplyRecord* outReply) {
    if (inDialog == nullptr || outReply == nullptr || !live(inDialog)) return paramErr;
    // From here on an early return leaves validRecord false and the selection empty. Old contents
    // are overwritten, not released, so a used record has to go through NavDisposeReply first.
    std::memset(outReply, 0, sizeof *outReply);
    outReply->version = kNavReplyRecordVersion;
    outReply->selection = AEDesc{typeNull, nullptr};
    const NavUserAction action = inDialog->userAction;
    if (action != kNavUserActionSaveAs && action != kNavUserActionOpen && action != kNavUserActionChoose)
        return paramErr;
    // A save replies with the folder, because an FSRef can only stand for something that exists
    // and the new file may not: /docs/plan.txt gives a reference to /docs, with plan.txt in
    // saveFileName. An open replies with the file itself.
    const bool put = action == kNavUserActionSaveAs;
    const std::string target =
        put ? std::filesystem::path(inDialog->chosenPath).parent_path().string() : inDialog->chosenPath;
    FSRef ref;
    if (OSStatus err = FSPathMakeRef(reinterpret_cast<const UInt8*>(target.c_str()), &ref, nullptr); err != noErr)
        return err;
    AECreateList(nullptr, 0, false, &outReply->selection);
    AEPutPtr(&outReply->selection, 0, typeFSRef, &ref, sizeof ref);
    if (put) {
        struct stat st {};
        outReply->replacing = ::stat(inDialog->chosenPath.c_str(), &st) == 0;
        retainInto(outReply->saveFileName, inDialog->saveFileName);
    }
    outReply->keyScript = 0;
    outReply->validRecord = true;
    return noErr;
}

OSStatus NavDisposeReply(NavReplyRecord* inReply) {
    if (inReply == nullptr) return paramErr;
    AEDisposeDesc(&inReply->selection);
    if (inReply->saveFileName != nullptr) CFRelease(inReply->saveFileName);
    // Cleared so that disposing of the same record again does not release the name twice.
    inReply->saveFileName = nullptr;
    inReply->validRecord = false;
    return noErr;
}

OSStatus NavDialogSetSaveFileName(NavDialogRef inPutFileDialog, CFStringRef inFileName) {
    if (inPutFileDialog == nullptr || !live(inPutFileDialog)) return paramErr;
    retainInto(inPutFileDialog->saveFileName, inFileName);
    return noErr;
}

CFStringRef NavDialogGetSaveFileName(NavDialogRef inPutFileDialog) {
    if (inPutFileDialog == nullptr || !live(inPutFileDialog)) return nullptr;
    // No reference is added: the string lasts until the name is replaced or the dialog disposed
    // of, unless the caller retains it.
    return inPutFileDialog->saveFileName;
}

std::string TarnNavDialogChosenFolder(NavDialogRef inPutFileDialog) {
    if (inPutFileDialog == nullptr || !live(inPutFileDialog) || inPutFileDialog->chosenPath.empty()) return {};
    return std::filesystem::path(inPutFileDialog->chosenPath).parent_path().string();
}

OSStatus NavCustomControl(NavDialogRef inDialog, NavCustomControlMessage inSelector, void*) {
    if (inDialog == nullptr || !live(inDialog)) return paramErr;
    if (inSelector != kNavCtlTerminate && inSelector != kNavCtlCancel) return paramErr;
    // Stored before terminate, so the callback's record already shows the cancel; it also replaces
    // a choice made earlier, and NavDialogGetReply then returns paramErr.
    if (inSelector == kNavCtlCancel) inDialog->userAction = kNavUserActionCancel;
    terminate(inDialog);
    return noErr;
}
