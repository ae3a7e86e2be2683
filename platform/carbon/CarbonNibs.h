// Windows made from interface files, and their controls found by id. An interface file "<name>" is the folder
// "<name>.nib" in the bundle's resources holding one Qt Designer file "<window>.ui" per window, read by Qt's form
// loader with every property it gives. A control carries its id in the dynamic string property
// "controlSignature" (four characters) and the optional number property "controlIDNumber" (0 when absent).
// Windows are Qt widgets made and used on the main thread only; they are not QuickDraw ports, so only the calls
// below accept them.
#pragma once

#include "CFBundle.h"
#include "CFString.h"
#include "CarbonTypes.h"
#include "MacErrors.h"
#include "Menus.h"
#include "QuickDrawTypes.h"

using WindowRef = struct OpaqueWindowPtr*;
using IBNibRef = struct OpaqueIBNibRef*;
using ControlRef = struct OpaqueControlRef*;
using ControlPartCode = SInt16;

// Interface Builder and Control Manager codes.
enum : OSStatus {
    fnfErr = -43,
    kIBCarbonRuntimeObjectNotOfRequestedType = -10961,  // the definition holds no window that can be made
    errUnknownControl = -30584,
    errDataNotSupported = -30583,
};

struct ControlID {
    OSType signature;
    SInt32 id;
};

constexpr ControlPartCode kControlEntireControl = 0;
// Static text's text as a CFStringRef (the data is the reference) or as bytes.
constexpr ResType kControlStaticTextCFStringTag = 0x63667374;  // 'cfst'
constexpr ResType kControlStaticTextTextTag = 0x74657874;      // 'text'

// The interface file "<name>" of the bundle's resources. paramErr for null arguments; fnfErr when its folder is
// missing or the name is not one name inside the resources.
OSStatus CreateNibReferenceWithCFBundle(CFBundleRef bundle, CFStringRef name, IBNibRef* outNibRef);
void DisposeNibReference(IBNibRef nibRef);
// A new hidden window from the definition "<name>.ui" of the interface file; paramErr for null arguments, fnfErr
// when that file is missing, ioErr when it cannot be read, kIBCarbonRuntimeObjectNotOfRequestedType when the form
// loader makes no window of it (TarnNibLastError says why).
OSStatus CreateWindowFromNib(IBNibRef nibRef, CFStringRef name, WindowRef* outWindow);
void ShowWindow(WindowRef window);
// Brings a shown window to the front and makes it the active one, with the keyboard: a window that waits for the
// person is answered from the keyboard without a click first (without a window manager nobody else gives it).
void SelectWindow(WindowRef window);
void HideWindow(WindowRef window);
Boolean IsWindowVisible(WindowRef window);
void DisposeWindow(WindowRef window);
// errUnknownControl when the window has no control of that id.
OSStatus GetControlByID(WindowRef window, const ControlID* id, ControlRef* outControl);
// The value a control shows: a bar's position, a check box or radio button's state (0 or 1), a popup's 1-based
// item. Other controls keep 0.
void SetControl32BitValue(ControlRef control, SInt32 value);
SInt32 GetControl32BitValue(ControlRef control);
// A static text's or button's text (the two static-text tags); errDataNotSupported for other tags or controls.
OSStatus SetControlData(ControlRef control, ControlPartCode part, ResType tag, Size size, const void* data);
// The same text read: with kControlStaticTextCFStringTag the buffer (of a CFStringRef's size) gets a new string the
// caller releases; with kControlStaticTextTextTag it gets up to bufferSize bytes of the UTF-8 text. actualSize, when
// not null, gets the size the whole answer takes. errDataNotSupported for other tags or controls, paramErr for a
// buffer too small for a CFStringRef.
OSStatus GetControlData(ControlRef control, ControlPartCode part, ResType tag, Size bufferSize, void* buffer,
                        Size* actualSize);

// Enabled state of a control; a disabled button cannot be pressed.
void EnableControl(ControlRef control);
void DisableControl(ControlRef control);
Boolean IsControlEnabled(ControlRef control);
// The control's frame in its window's coordinates.
Rect* GetControlBounds(ControlRef control, Rect* bounds);
OSStatus SetControlID(ControlRef control, const ControlID* id);
// Removes the control from its window.
void DisposeControl(ControlRef control);

// Window titles and classes. The utility class gives a small tool window that stays above the application's
// document windows.
using WindowClass = UInt32;
enum : WindowClass { kDocumentWindowClass = 6, kUtilityWindowClass = 8, kMovableModalWindowClass = 4 };
OSStatus SetWindowTitleWithCFString(WindowRef window, CFStringRef title);
// The window's title as a new string the caller releases.
OSStatus CopyWindowTitleAsCFString(WindowRef window, CFStringRef* outTitle);
OSStatus HIWindowChangeClass(WindowRef window, WindowClass windowClass);
OSStatus GetWindowClass(WindowRef window, WindowClass* windowClass);

// Icons. The only icon family known here is an application's own: GetIconRef with the main bundle's
// "CFBundleSignature" as creator and 'APPL' as type answers the image named by its "CFBundleIconFile" (a PNG in
// the bundle's resources; a name without extension means ".png").
using IconRef = struct OpaqueIconRef*;
enum : OSType { kGenericApplicationIcon = 0x4150504C };  // 'APPL'
enum : SInt16 { kOnSystemDisk = -32768 };
enum : OSStatus { noSuchIconErr = -2582 };
OSStatus GetIconRef(SInt16 vRefNum, OSType creator, OSType iconType, IconRef* theIconRef);
OSStatus ReleaseIconRef(IconRef theIconRef);

using ControlContentType = SInt16;
enum : ControlContentType { kControlContentTextOnly = 0, kControlContentIconRef = 132 };
struct ControlButtonContentInfo {
    ControlContentType contentType;
    union {
        IconRef iconRef;
    } u;
};
// A control showing the icon scaled into bounds (window coordinates), with no id; it keeps its own reference to
// the icon. paramErr for a window that does not exist or content that is not an icon.
OSStatus CreateIconControl(WindowRef window, const Rect* bounds, const ControlButtonContentInfo* content,
                           Boolean dontTrack, ControlRef* outControl);

// Carbon events of nib windows: a button, radio button or popup whose definition carries the dynamic string
// property "command" (four characters) sends a command-process event with that command when pressed or chosen; the close
// box sends a window-close event. A push button whose definition makes it the default one (its "default" property)
// is the window's default button, as SetWindowDefaultButton makes it on the Mac: Return and Enter press it while the
// window is active, whichever of its controls has the keyboard. Handlers run newest first; a handler passes the event on with
// CallNextEventHandler, and at the end of the chain the standard handler hides the window on a close and answers
// eventNotHandledErr for a command. Disposing of a window removes its handlers.
using EventRef = struct OpaqueEventRef*;
using EventHandlerRef = struct OpaqueEventHandlerRef*;
using EventHandlerCallRef = struct OpaqueEventHandlerCallRef*;
using EventHandlerProcPtr = OSStatus (*)(EventHandlerCallRef inHandlerCallRef, EventRef inEvent, void* inUserData);
using EventHandlerUPP = EventHandlerProcPtr;
using EventParamName = OSType;
using EventParamType = OSType;
using ItemCount = UInt32;
using ByteCount = UInt32;

struct EventTypeSpec {
    UInt32 eventClass;
    UInt32 eventKind;
};

enum : UInt32 { kEventClassCommand = 0x636D6473, kEventClassWindow = 0x77696E64 };  // 'cmds', 'wind'
enum : UInt32 { kEventCommandProcess = 1, kEventWindowClose = 72 };
enum : EventParamName { kEventParamDirectObject = 0x2D2D2D2D };                    // '----'
enum : EventParamType { typeHICommand = 0x68636D64, typeWindowRef = 0x77696E64 };  // 'hcmd', 'wind'
enum : OSStatus { eventNotHandledErr = -9874, eventParameterNotFoundErr = -9870, eventParameterTypeErr = -9869 };
enum : UInt32 { kHICommandFromControl = 1 << 2 };

struct HICommand {
    UInt32 attributes;
    UInt32 commandID;
    struct {
        MenuRef menuRef;
        MenuItemIndex menuItemIndex;
    } menu;
};

inline EventHandlerUPP NewEventHandlerUPP(EventHandlerProcPtr proc) { return proc; }
// paramErr for a window that does not exist, a null handler or no event types.
OSStatus InstallWindowEventHandler(WindowRef window, EventHandlerUPP handler, ItemCount numTypes,
                                   const EventTypeSpec* list, void* userData, EventHandlerRef* outRef);
// paramErr for a handler already removed (also by its window's disposal).
OSStatus RemoveEventHandler(EventHandlerRef handler);
OSStatus CallNextEventHandler(EventHandlerCallRef callRef, EventRef event);
UInt32 GetEventClass(EventRef event);
UInt32 GetEventKind(EventRef event);
// The command of a command event (typeHICommand) or the window of a window event (typeWindowRef).
OSStatus GetEventParameter(EventRef event, EventParamName name, EventParamType desiredType,
                           EventParamType* outActualType, ByteCount bufferSize, ByteCount* outActualSize,
                           void* outData);
// Sends an event to a window's handlers as a click on a control or on the close box does (tests, and whatever
// stands for a person's action); eventNotHandledErr when the chain ends unhandled.
OSStatus TarnNibSendCommand(WindowRef window, UInt32 commandID);
OSStatus TarnNibSendClose(WindowRef window);

// Stand-in extension: why the last CreateNibReferenceWithCFBundle or CreateWindowFromNib failed, in words a caller
// can trace or show (the form loader's own for a definition it could not read); empty after a success. Valid until
// the next call of either.
const char* TarnNibLastError();

// Stand-in extension for tests: the Qt widget behind a window or control (null when it does not exist), and the
// windows alive.
class QWidget;
QWidget* TarnNibWidget(WindowRef window);
QWidget* TarnNibControlWidget(ControlRef control);
int TarnNibWindowCount();
// What SetControlData does around a static text whose text it changed: where the text lies in a scrolling area, the
// area's contents take the height the text needs and the window is laid out again; for tests that lay a form out
// as a program shows it, with a text given.
void TarnNibFitTextsArea(QWidget* text);
