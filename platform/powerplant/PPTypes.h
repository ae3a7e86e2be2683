// The framework's small types and the message and command numbers that the program's views rely on.
#pragma once

#include "CarbonEvents.h"
#include "QuickDrawTypes.h"

using MessageT = SInt32;
using CommandT = SInt32;
using PaneIDT = SInt32;
using ClassIDT = FourCharCode;
using ResIDT = SInt16;
using ObjectIDT = SInt32;
using EventModifiersT = UInt16;

struct SPoint32 {
    SInt32 h;
    SInt32 v;
};

struct SDimension16 {
    SInt16 width;
    SInt16 height;
};

struct SDimension32 {
    SInt32 width;
    SInt32 height;
};

// Which edges of a pane follow the matching edge of its super view when that view is resized.
struct SBooleanRect {
    Boolean left;
    Boolean top;
    Boolean right;
    Boolean bottom;
};

class LView;

// How a pane is made: its frame is given in the super view's image coordinates.
struct SPaneInfo {
    PaneIDT paneID = 0;
    SInt16 width = 0;
    SInt16 height = 0;
    Boolean visible = true;
    Boolean enabled = true;
    SBooleanRect bindings = {false, false, false, false};
    SInt32 left = 0;
    SInt32 top = 0;
    SInt32 userCon = 0;
    LView* superView = nullptr;
};

// A pane's info with its id and its frame in the super view's image; every other field keeps its default.
inline SPaneInfo PaneInfoAt(PaneIDT id, SInt32 left, SInt32 top, SInt16 width, SInt16 height) {
    SPaneInfo info;
    info.paneID = id;
    info.left = left;
    info.top = top;
    info.width = width;
    info.height = height;
    return info;
}

struct SViewInfo {
    SDimension32 imageSize = {0, 0};
    SPoint32 scrollPos = {0, 0};
    SPoint32 scrollUnit = {1, 1};
    SInt16 reconcileOverhang = 0;
};

struct SMouseDownEvent {
    EventRecord macEvent;
    Point whereLocal;
    Boolean delaySelect;
};

enum ETriState : SInt16 { triState_Off = 0, triState_On = 1, triState_Latent = 2 };

// Event kinds and modifier bits of the events the windows turn Qt's into.
enum : EventKind { mouseDown = 1, mouseUp = 2, keyDown = 3, keyUp = 4, autoKey = 5, updateEvt = 6, activateEvt = 8 };
enum : EventModifiers {
    activeFlag = 0x0001,
    btnState = 0x0080,
    cmdKey = 0x0100,
    shiftKey = 0x0200,
    alphaLock = 0x0400,
    optionKey = 0x0800,
    controlKey = 0x1000,
};
// EventRecord.message of a key event: the character in the low byte, the key code in the next.
enum : UInt32 { charCodeMask = 0x000000FF, keyCodeMask = 0x0000FF00 };
// Characters of the keys the views handle.
enum : UInt8 {
    char_Home = 1,
    char_Enter = 3,
    char_End = 4,
    char_Backspace = 8,
    char_Tab = 9,
    char_PageUp = 11,
    char_PageDown = 12,
    char_Return = 13,
    char_Escape = 27,
    char_LeftArrow = 28,
    char_RightArrow = 29,
    char_UpArrow = 30,
    char_DownArrow = 31,
    char_FwdDelete = 127,
};

enum : MessageT {
    msg_Nothing = 0,
    msg_AnyMessage = -2,
    msg_TabSelect = 201,
    msg_BroadcasterDied = 202,
    msg_ControlClicked = 203,
    msg_ThumbDragged = 204,
    msg_ScrollAction = 205,
    msg_DrawOrPrint = 811,
    msg_Click = 812,
    msg_AdjustCursor = 813,
    msg_KeyPress = 814,
    msg_OK = 900,
    msg_Cancel = 901,
};

enum : CommandT {
    cmd_Nothing = 0,
    cmd_About = 1,
    cmd_New = 2,
    cmd_Open = 3,
    cmd_Close = 4,
    cmd_Save = 5,
    cmd_SaveAs = 6,
    cmd_Revert = 7,
    cmd_PageSetup = 8,
    cmd_Print = 9,
    cmd_Quit = 10,
    cmd_Undo = 11,
    cmd_Cut = 12,
    cmd_Copy = 13,
    cmd_Paste = 14,
    cmd_Clear = 15,
    cmd_SelectAll = 16,
    cmd_TabSelection = 201,
};

// Pane ids that mean "no pane" and "any pane".
enum : PaneIDT { PaneIDT_Undefined = -1, PaneIDT_Unspecified = -2 };

// Four-character codes written as one 32-bit value, most significant character first.
constexpr FourCharCode FOUR_CHAR_CODE(const char (&c)[5]) {
    return (static_cast<UInt32>(static_cast<UInt8>(c[0])) << 24) |
           (static_cast<UInt32>(static_cast<UInt8>(c[1])) << 16) |
           (static_cast<UInt32>(static_cast<UInt8>(c[2])) << 8) | static_cast<UInt32>(static_cast<UInt8>(c[3]));
}
