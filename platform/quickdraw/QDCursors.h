// Cursors: the arrow, the system's cursors by id (I-beam, cross, plus, watch), the program's own 'CURS' cursors
// by id, and the theme cursors. The cursor is the application's: it shows over every window.
#pragma once

#include "QuickDrawTypes.h"

using Bits16 = SInt16[16];

struct Cursor {
    Bits16 data;  // row r is data[r], the most significant bit the leftmost pixel; set bits are black
    Bits16 mask;  // set bits are opaque
    Point hotSpot;
};
using CursPtr = Cursor*;
using CursHandle = Cursor**;

// The system's cursors.
enum : SInt16 {
    iBeamCursor = 1,
    crossCursor = 2,
    plusCursor = 3,
    watchCursor = 4,
};

using ThemeCursor = UInt32;
enum : ThemeCursor {
    kThemeArrowCursor = 0,
    kThemeCopyArrowCursor = 1,
    kThemeAliasArrowCursor = 2,
    kThemeContextualMenuArrowCursor = 3,
    kThemeIBeamCursor = 4,
    kThemeCrossCursor = 5,
    kThemePlusCursor = 6,
    kThemeWatchCursor = 7,
    kThemeClosedHandCursor = 8,
    kThemeOpenHandCursor = 9,
    kThemePointingHandCursor = 10,
    kThemeSpinningCursor = 14,
    kThemeResizeLeftCursor = 15,
    kThemeResizeRightCursor = 16,
    kThemeResizeLeftRightCursor = 17,
};

// The cursor of id: one of the system's or one the program registered; null (QDError resNotFound) when there is
// none. The handle is the resource's: it stays valid, and every call for the same id answers the same handle.
CursHandle GetCursor(SInt16 id);
void SetCursor(const Cursor* cursor);
// The arrow.
void InitCursor();
OSStatus SetThemeCursor(ThemeCursor cursor);
