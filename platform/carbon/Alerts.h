// Dialog Manager stand-in: standard alerts and the ^0..^3 parameter texts. An alert is a question to the
// answerer (platform::Ask): a person answers a message box, a test the queued answer.
#pragma once

#include <string>

#include "CFString.h"
#include "CarbonEvents.h"
#include "CarbonTypes.h"
#include "MacErrors.h"

using AlertType = SInt16;
enum : AlertType { kAlertStopAlert = 0, kAlertNoteAlert = 1, kAlertCautionAlert = 2, kAlertPlainAlert = 3 };

using DialogItemIndex = SInt16;
enum : DialogItemIndex {
    kAlertStdAlertOKButton = 1,
    kAlertStdAlertCancelButton = 2,
    kAlertStdAlertOtherButton = 3,
    kAlertStdAlertHelpButton = 4,
};

// Alert positions: the parent window's screen, the main screen's alert position.
enum : UInt16 { kWindowDefaultPosition = 0, kWindowAlertPositionMainScreen = 0x300A,
                kWindowAlertPositionParentWindowScreen = 0x700A };

using DialogRef = struct OpaqueDialogPtr*;
using ModalFilterProcPtr = Boolean (*)(DialogRef dialog, EventRecord* event, DialogItemIndex* itemHit);
using ModalFilterUPP = ModalFilterProcPtr;

// Button texts: null for no button, this value for the standard text ("OK", "Cancel", "Don't Save").
inline const ConstStringPtr kAlertDefaultOKText = reinterpret_cast<ConstStringPtr>(-1);
inline const ConstStringPtr kAlertDefaultCancelText = reinterpret_cast<ConstStringPtr>(-1);
inline const ConstStringPtr kAlertDefaultOtherText = reinterpret_cast<ConstStringPtr>(-1);

struct AlertStdAlertParamRec {
    Boolean movable;
    Boolean helpButton;
    ModalFilterUPP filterProc;  // not called: the answerer runs the alert
    ConstStringPtr defaultText;
    ConstStringPtr cancelText;
    ConstStringPtr otherText;
    SInt16 defaultButton;
    SInt16 cancelButton;
    UInt16 position;
};

// Shows the alert and stores the item hit: the OK button is item 1, Cancel 2, the other button 3. Without a
// parameter record the alert has an OK button alone. The texts are Pascal strings in Mac Roman. An alert closed
// without a choice (the answerer had nothing queued) hits its cancel button, or its default button when it has
// no cancel button. paramErr for a null outItemHit.
OSErr StandardAlert(AlertType inAlertType, ConstStr255Param inError, ConstStr255Param inExplanation,
                    const AlertStdAlertParamRec* inAlertParam, SInt16* outItemHit);

// The same alert with Unicode texts, so that a name shows with every character it has. Button texts: null for no
// button, the standard text's marker (kAlertDefaultOKText and its kin, cast to CFStringRef) for the standard text. CreateStandardAlert keeps its own copies of
// the texts; RunStandardAlert shows the alert, stores the item hit as StandardAlert does and disposes of the alert.
enum : UInt32 { kStdCFStringAlertVersionOne = 1 };
struct AlertStdCFStringAlertParamRec {
    UInt32 version;
    Boolean movable;
    Boolean helpButton;
    CFStringRef defaultText;
    CFStringRef cancelText;
    CFStringRef otherText;
    SInt16 defaultButton;
    SInt16 cancelButton;
    UInt16 position;
    UInt32 flags;
};
// The record's defaults: movable, no help button, an OK button alone (the default), no cancel button.
OSStatus GetStandardAlertDefaultParams(AlertStdCFStringAlertParamRec* param, UInt32 version);
// paramErr for a null outAlert or an unknown version.
OSStatus CreateStandardAlert(AlertType alertType, CFStringRef error, CFStringRef explanation,
                             const AlertStdCFStringAlertParamRec* param, DialogRef* outAlert);
// The filter is not called: the answerer runs the alert. paramErr for an alert not made by CreateStandardAlert or a
// null outItemHit (the alert is disposed of all the same).
OSStatus RunStandardAlert(DialogRef inAlert, ModalFilterUPP filterProc, DialogItemIndex* outItemHit);

// Appearance Manager: every window here already draws in the system's appearance, so registering is a no-op.
inline OSStatus RegisterAppearanceClient() { return noErr; }

// Sets the texts that ^0..^3 stand for in dialog texts; null keeps that text as it was.
void ParamText(ConstStr255Param param0, ConstStr255Param param1, ConstStr255Param param2, ConstStr255Param param3);

// Stand-in extension for the dialog layer: a UTF-8 text with ^0..^3 replaced by the ParamText texts.
std::string TarnParamTextSubstitute(const std::string& text);
// A Pascal string in Mac Roman as UTF-8 (empty for null).
std::string TarnUtf8FromPascal(ConstStr255Param text);
