// Ports: the current port, its local coordinates (origin), its clip region and its bounds. A port's local
// coordinates are 16-bit; SetOrigin moves them without moving the pixels or the clip region.
#pragma once

#include "QuickDrawTypes.h"

void SetPort(GrafPtr port);
void GetPort(GrafPtr* port);
// Sets the local coordinates of the current port's top-left corner.
void SetOrigin(SInt16 h, SInt16 v);
Rect* GetPortBounds(CGrafPtr port, Rect* bounds);
Boolean IsValidPort(CGrafPtr port);
PixMapHandle GetPortPixMap(CGrafPtr port);
const BitMap* GetPortBitMapForCopyBits(CGrafPtr port);
SInt16 GetPixDepth(PixMapHandle pixMap);

// The current port's clip region, in its local coordinates.
void ClipRect(const Rect* r);
void SetClip(RgnHandle region);
void GetClip(RgnHandle region);

// Between the current port's local coordinates and global (screen) coordinates.
void LocalToGlobal(Point* point);
void GlobalToLocal(Point* point);

// Shows what was drawn into a window's port; a GWorld has nothing to show.
void QDFlushPortBuffer(CGrafPtr port, RgnHandle region);

// The result of the last QuickDraw call that reports one (noErr, paramErr, memFullErr).
OSErr QDError();

// The standard patterns.
Pattern* GetQDGlobalsBlack(Pattern* result);
Pattern* GetQDGlobalsWhite(Pattern* result);
Pattern* GetQDGlobalsGray(Pattern* result);
Pattern* GetQDGlobalsLightGray(Pattern* result);
Pattern* GetQDGlobalsDarkGray(Pattern* result);
