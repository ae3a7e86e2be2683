// Stand-in extensions without a Mac counterpart: the program's artwork and tables by resource id, the screen's
// facts, and what the current cursor is. A program registers its resources once at start-up (the tables beside
// its resource files); tests register their own and forget them afterwards.
#pragma once

#include "QDScreen.h"
#include "QuickDrawTypes.h"

// Artwork by id: an image file, usually one compiled in with the Qt resource system (":/..."). The image is read
// when first asked for; one that cannot be read answers as a missing resource. A second registration of an id
// replaces the first. paramErr for a null path.
OSErr TarnQDRegisterPicture(SInt16 id, const char* imagePath);
OSErr TarnQDRegisterColorIcon(SInt16 id, const char* imagePath);
// A 'clut' table: count colours, entry i having the value i. paramErr for no colours.
OSErr TarnQDRegisterColorTable(SInt16 id, const RGBColor* colours, SInt16 count);
// Forgets every registration.
void TarnQDForgetResources();

// Where artwork and tables that are not registered here come from, so that the Resource Manager's tables can
// hold them all: source answers the bytes of a resource (type 'PICT', 'cicn', 'CURS' or 'clut', and id) with
// their count, or null when there is none. 'PICT' and 'cicn' bytes are image files (PNG); 'CURS' bytes are an
// image file (hot spot at the top left) or the Mac's 68-byte cursor record (data, mask, hot spot); 'clut' bytes
// are the Mac's colour-table layout (seed, flags, entry count - 1, then value, red, green, blue per entry, all
// big-endian). Bytes in no such form answer as a missing resource. Null stops asking.
using TarnQDResourceSource = const void* (*)(OSType type, SInt16 id, UInt32* byteCount);
void TarnQDSetResourceSource(TarnQDResourceSource source);

// The main screen's bounds (global coordinates) and the menu-bar height. Until set, the bounds are those of the
// display Qt reports (1024 x 768 without one) and the screen has no menu bar: on Linux a program's menu bar lies
// inside its main window (part of that window's title area), never across other programs' windows.
void TarnQDSetScreen(const Rect* bounds, SInt16 menuBarHeight);

// Windows for the window layer. A window has a port the size of its content, placed at content (global
// coordinates), a title bar of titleBarHeight pixels above it with a close box at its left end when hasCloseBox,
// a frame of frameWidth pixels around both, and a grow box (the content's 15 x 15 bottom-right corner) when
// hasGrowBox. A new window is hidden and in front of the others. Null for an empty or oversized content.
using WindowRef = struct OpaqueWindowPtr*;
WindowRef TarnQDNewWindow(const Rect* content, SInt16 titleBarHeight, SInt16 frameWidth, Boolean hasCloseBox,
                          Boolean hasGrowBox);
void TarnQDDisposeWindow(WindowRef window);
// Moves or resizes the content; the port keeps the pixels that still fit.
void TarnQDSetWindowContent(WindowRef window, const Rect* content);
void TarnQDShowWindow(WindowRef window, Boolean visible);
// Puts the window in front of the others.
void TarnQDBringToFront(WindowRef window);
// The window's place in the front-to-back order (0 the front-most, shown or not; -1 for no window).
int TarnQDWindowDepth(WindowRef window);
// The title area's height: the title bar, and below it the menu bar when the window holds the program's one.
void TarnQDSetWindowTitleBarHeight(WindowRef window, SInt16 titleBarHeight);
SInt16 TarnQDWindowTitleBarHeight(WindowRef window);
SInt16 TarnQDWindowFrameWidth(WindowRef window);
// The part of this window under a global point (as FindWindow answers for the window in front there), whether or
// not another window covers it; inDesk outside the window.
WindowPartCode TarnQDFindWindowPart(WindowRef window, Point globalPoint);

// The cursor last set: the theme cursor it stands for (kThemeArrowCursor, kThemeWatchCursor, ...) or -1 for a
// cursor of the program's own, and the id of that cursor (0 when it is not one of the program's).
SInt32 TarnQDCurrentThemeCursor();
SInt16 TarnQDCurrentCursorID();
