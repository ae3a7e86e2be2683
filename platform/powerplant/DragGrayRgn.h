// Dragging the gray outline of a region: the outline follows the mouse (drawn twice in XOR, so nothing is left
// behind) until the button is released, kept to one axis when asked and to the limit rectangle. The answer packs
// the offset moved, vertical in the high 16 bits and horizontal in the low; 0x80008000 when the mouse was released
// outside the slop rectangle. start, limit and slop are in the current port's local coordinates.
#pragma once

#include "PPTypes.h"

enum : UInt16 { noConstraint = 0, hAxisOnly = 1, vAxisOnly = 2 };

SInt32 DragGrayRgn(RgnHandle region, Point start, const Rect* limitRect, const Rect* slopRect, SInt16 axis,
                   void* actionProc);
