// Windows made from interface files, and their controls found by id. An interface file "<name>.ui" in the bundle's
// resources holds one or more window definitions in Qt Designer's XML: each top-level <widget> is a window named by
// its "name" attribute, and a control carries its id in the string property "controlSignature" (four characters)
// and the optional number property "controlIDNumber" (0 when absent). Windows are Qt widgets made and used on the
// main thread only; they are not QuickDraw ports, so only the calls below accept them.
#pragma once

#include "CFBundle.h"
#include "CFString.h"
#include "CarbonTypes.h"
#include "MacErrors.h"

using WindowRef = struct OpaqueWindowPtr*;
using IBNibRef = struct OpaqueIBNibRef*;
using ControlRef = struct OpaqueControlRef*;
using ControlPartCode = SInt16;

// Interface Builder and Control Manager codes.
enum : OSStatus {
    fnfErr = -43,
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

// Reads "<name>.ui" from the bundle's resources. paramErr for null arguments; fnfErr when the file is missing or
// is not a readable interface file.
OSStatus CreateNibReferenceWithCFBundle(CFBundleRef bundle, CFStringRef name, IBNibRef* outNibRef);
void DisposeNibReference(IBNibRef nibRef);
// A new hidden window from the definition `name`; paramErr for null arguments, fnfErr without that definition.
OSStatus CreateWindowFromNib(IBNibRef nibRef, CFStringRef name, WindowRef* outWindow);
void ShowWindow(WindowRef window);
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

// Stand-in extension for tests: the Qt widget behind a window or control (null when it does not exist), and the
// windows alive.
class QWidget;
QWidget* TarnNibWidget(WindowRef window);
QWidget* TarnNibControlWidget(ControlRef control);
int TarnNibWindowCount();
