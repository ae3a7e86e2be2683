// Offscreen drawing (GWorlds) and copying pixels between ports. Every port keeps 32-bit direct colour, whatever
// depth a GWorld is asked for.
#pragma once

#include "QuickDrawTypes.h"

// A GWorld whose local coordinates are those of bounds, white at first. depth 0 means the screen's depth.
// paramErr for a null result or an empty or oversized bounds, memFullErr when its pixels cannot be had.
QDErr NewGWorld(GWorldPtr* world, SInt16 depth, const Rect* bounds, CTabHandle colours, GDHandle device,
                GWorldFlags flags);
void DisposeGWorld(GWorldPtr world);
void GetGWorld(CGrafPtr* port, GDHandle* device);
// Makes port the current port (the device is always the main screen's).
void SetGWorld(CGrafPtr port, GDHandle device);
PixMapHandle GetGWorldPixMap(GWorldPtr world);
// Pixels never move here: locking always succeeds.
Boolean LockPixels(PixMapHandle pixMap);
void UnlockPixels(PixMapHandle pixMap);

// Copies srcRect of one port's pixels (srcBits from GetPortBitMapForCopyBits or a GWorld's PixMap) to dstRect of
// another's, scaling when the sizes differ, in mode (0..3 as their boolean meaning, 32 blend by the OpColor,
// 36 transparent keyed on the back colour, 39 adMin; the colours are the current port's, or the destination's when
// there is no current port). The copy is clipped to maskRegion
// when given, and to the clip region when the destination is the current port. Bitmaps of no port: paramErr in
// QDError and nothing drawn.
void CopyBits(const BitMap* srcBits, const BitMap* dstBits, const Rect* srcRect, const Rect* dstRect, SInt16 mode,
              RgnHandle maskRegion);
