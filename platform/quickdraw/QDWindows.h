// Windows as the Window Manager reports them: each window's port, its structure region (the window with its
// frame and title bar) and content region in global coordinates, the part of the screen a point hits, and the
// reference the window's owner keeps in it. The window layer makes and places the windows (TarnQuickDraw.h).
#pragma once

#include "QDScreen.h"
#include "QuickDrawTypes.h"

using WindowRef = struct OpaqueWindowPtr*;
using WindowPtr = WindowRef;

CGrafPtr GetWindowPort(WindowRef window);
// The region in global coordinates; paramErr for a window that does not exist or another region code.
OSStatus GetWindowRegion(WindowRef window, WindowRegionCode which, RgnHandle region);
// The part of the front-most visible window under the point (inContent, inDrag, inGoAway, inGrow), else
// inMenuBar under the menu bar, else inDesk; window gets the window or null.
WindowPartCode FindWindow(Point globalPoint, WindowRef* window);
// The front-most visible window, or null.
WindowRef FrontWindow();
void SetWRefCon(WindowRef window, SInt32 refCon);
SInt32 GetWRefCon(WindowRef window);
