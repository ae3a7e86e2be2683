// Lines and shapes in the current port, clipped to its clip region. Frame draws the outline inside the shape
// with the pen; Paint fills with the pen's pattern and mode; Erase fills with the back pattern (patCopy); Invert
// inverts (or highlights, with the highlight mode on); Fill fills with a given pattern (patCopy).
#pragma once

#include "QuickDrawTypes.h"

void MoveTo(SInt16 h, SInt16 v);
void Move(SInt16 dh, SInt16 dv);
// Draws from the pen location to (h, v), both ends included, and moves the pen there.
void LineTo(SInt16 h, SInt16 v);
void Line(SInt16 dh, SInt16 dv);

void FrameRect(const Rect* r);
void PaintRect(const Rect* r);
void EraseRect(const Rect* r);
void InvertRect(const Rect* r);
void FillRect(const Rect* r, const Pattern* pattern);

// The oval inscribed in r.
void FrameOval(const Rect* r);
void PaintOval(const Rect* r);

// The wedge of the oval in r from startAngle over arcAngle degrees; angles count clockwise from 12 o'clock and
// are measured against r (45 degrees points at its top-right corner); a negative arcAngle goes anticlockwise.
void PaintArc(const Rect* r, SInt16 startAngle, SInt16 arcAngle);

void FrameRgn(RgnHandle region);
void InvertRgn(RgnHandle region);

// Moves the pixels inside r (and the clip region) by (dh, dv); what the move uncovers is erased and, when
// updateRegion is not null, returned in it (local coordinates).
void ScrollRect(const Rect* r, SInt16 dh, SInt16 dv, RgnHandle updateRegion);
