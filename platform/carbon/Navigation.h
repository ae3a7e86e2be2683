// Navigation Services stand-in: put-file, get-file and save-changes dialogs as questions to the answerer (a
// person gets a file dialog or message box, a test its queued answer). NavDialogRun asks at once, whatever the
// modality, and delivers the dialog's events before it returns: kNavCBStart, then kNavCBUserAction with the
// user's action, then kNavCBTerminate, after which the callback may dispose of the dialog.
#pragma once

#include <string>

#include "AppleEvents.h"
#include "CFArray.h"
#include "CFString.h"
#include "Files.h"

using WindowRef = struct OpaqueWindowPtr*;
using NavDialogRef = struct __NavDialog*;
using NavDialogOptionFlags = UInt32;
using NavEventCallbackMessage = SInt32;
using NavUserAction = UInt32;
using NavCustomControlMessage = SInt32;
using NavAskSaveChangesAction = UInt32;
using NavTypeListHandle = Handle;
using WindowModality = UInt32;

enum : NavDialogOptionFlags {
    kNavDefaultNavDlogOptions = 0x000000E4,  // multiple files, previews and stationery allowed
    kNavNoTypePopup = 0x00000001,
    kNavDontAutoTranslate = 0x00000002,
    kNavAllowMultipleFiles = 0x00000080,
    kNavSupportPackages = 0x00001000,
};
enum : WindowModality {
    kWindowModalityNone = 0,
    kWindowModalitySystemModal = 1,
    kWindowModalityAppModal = 2,
    kWindowModalityWindowModal = 3,
};
enum : NavEventCallbackMessage {
    kNavCBEvent = 0,
    kNavCBStart = 2,
    kNavCBTerminate = 3,
    kNavCBUserAction = 12,
};
enum : NavUserAction {
    kNavUserActionNone = 0,
    kNavUserActionCancel = 1,
    kNavUserActionOpen = 2,
    kNavUserActionSaveAs = 3,
    kNavUserActionChoose = 4,
    kNavUserActionNewFolder = 5,
    kNavUserActionSaveChanges = 6,
    kNavUserActionDontSaveChanges = 7,
};
enum : NavAskSaveChangesAction { kNavSaveChangesClosingDocument = 1, kNavSaveChangesQuittingApplication = 2 };
enum : NavCustomControlMessage { kNavCtlCancel = 15, kNavCtlTerminate = 30 };
enum : UInt16 { kNavDialogCreationOptionsVersion = 0, kNavReplyRecordVersion = 2, kNavCBRecVersion = 1 };
enum : OSStatus { kNavMissingKindStringErr = -5699, kNavInvalidSystemConfigErr = -5696 };

struct NavDialogCreationOptions {
    UInt16 version;
    NavDialogOptionFlags optionFlags;
    Point location;
    CFStringRef clientName;         // the application's name
    CFStringRef windowTitle;
    CFStringRef actionButtonLabel;
    CFStringRef cancelButtonLabel;
    CFStringRef saveFileName;       // the proposed name (put-file), the document's name (save changes)
    CFStringRef message;
    UInt32 preferenceKey;
    CFArrayRef popupExtension;      // the file types shown, as strings "Name (*.ext)"; which one the person
                                    // picks is not reported (no format choice)
    WindowModality modality;
    WindowRef parentWindow;
    char reserved[16];
};

// The selection lists what was chosen: the folder (an FSRef) for a put-file dialog, whose file name is
// saveFileName, or the files (FSRefs) of a get-file dialog. replacing is true when the chosen file exists.
struct NavReplyRecord {
    UInt16 version;
    Boolean validRecord;
    Boolean replacing;
    Boolean isStationery;
    Boolean translationNeeded;
    AEDescList selection;
    ScriptCode keyScript;
    Handle fileTranslation;
    UInt32 reserved1;
    CFStringRef saveFileName;
    Boolean saveFileExtensionHidden;
    UInt8 reserved2;
    char reserved[225];
};

struct NavCBRec {
    UInt16 version;
    NavDialogRef context;
    WindowRef window;
    NavUserAction userAction;
};
using NavCBRecPtr = NavCBRec*;

using NavEventProcPtr = void (*)(NavEventCallbackMessage callBackSelector, NavCBRecPtr callBackParms,
                                 void* callBackUD);
using NavEventUPP = NavEventProcPtr;
inline NavEventUPP NewNavEventUPP(NavEventProcPtr proc) { return proc; }
inline void DisposeNavEventUPP(NavEventUPP) {}
using NavPreviewUPP = Boolean (*)(NavCBRecPtr callBackParms, void* callBackUD);
using NavObjectFilterUPP = Boolean (*)(AEDesc* theItem, void* info, void* callBackUD, SInt16 filterMode);

OSStatus NavLoad();
OSStatus NavUnload();
OSStatus NavGetDefaultDialogCreationOptions(NavDialogCreationOptions* outOptions);

// The option strings are retained by the dialog. paramErr for a null outDialog.
OSStatus NavCreatePutFileDialog(const NavDialogCreationOptions* inOptions, OSType inFileType, OSType inFileCreator,
                                NavEventUPP inEventProc, void* inClientData, NavDialogRef* outDialog);
OSStatus NavCreateGetFileDialog(const NavDialogCreationOptions* inOptions, NavTypeListHandle inTypeList,
                                NavEventUPP inEventProc, NavPreviewUPP inPreviewProc,
                                NavObjectFilterUPP inFilterProc, void* inClientData, NavDialogRef* outDialog);
OSStatus NavCreateAskSaveChangesDialog(const NavDialogCreationOptions* inOptions, NavAskSaveChangesAction inAction,
                                       NavEventUPP inEventProc, void* inClientData, NavDialogRef* outDialog);
OSStatus NavDialogRun(NavDialogRef inDialog);
void NavDialogDispose(NavDialogRef inDialog);
NavUserAction NavDialogGetUserAction(NavDialogRef inDialog);
// The reply of the last Open or Save As; paramErr (and validRecord false) after any other action.
OSStatus NavDialogGetReply(NavDialogRef inDialog, NavReplyRecord* outReply);
OSStatus NavDisposeReply(NavReplyRecord* inReply);
OSStatus NavDialogSetSaveFileName(NavDialogRef inPutFileDialog, CFStringRef inFileName);
// The name in a put-file dialog: the one proposed, or once answered the one chosen; not retained (null: none).
CFStringRef NavDialogGetSaveFileName(NavDialogRef inPutFileDialog);
// Not the Mac's: the folder path of the file the person chose in a put-file dialog, also where it is not there (a
// folder typed that does not exist, which no FSRef can name); empty before a choice.
std::string TarnNavDialogChosenFolder(NavDialogRef inPutFileDialog);
// kNavCtlTerminate and kNavCtlCancel end a dialog that is running (its callback gets kNavCBTerminate);
// other messages are not offered (paramErr).
OSStatus NavCustomControl(NavDialogRef inDialog, NavCustomControlMessage inSelector, void* ioParms);
