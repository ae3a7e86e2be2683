// Facts of the main screen: its bounds in global coordinates, its depth, the menu-bar height, and the part codes
// and region kinds of the windows on it.
#pragma once

#include "QuickDrawTypes.h"

GDHandle GetMainDevice();
// The screen's bounds in bits->bounds (no pixels can be reached through it).
BitMap* GetQDGlobalsScreenBits(BitMap* bits);
SInt16 GetMBarHeight();

// What FindWindow answers for a point.
using WindowPartCode = SInt16;
enum : WindowPartCode {
    inDesk = 0,
    inNoWindow = 0,
    inMenuBar = 1,
    inSysWindow = 2,
    inContent = 3,
    inDrag = 4,
    inGrow = 5,
    inGoAway = 6,
    inZoomIn = 7,
    inZoomOut = 8,
    inCollapseBox = 11,
    inProxyIcon = 12,
};

// Which region of a window GetWindowRegion gives: the whole window with its frame, or its content.
using WindowRegionCode = UInt16;
enum : WindowRegionCode {
    kWindowStructureRgn = 32,
    kWindowContentRgn = 33,
};
