// Regions: sets of pixels in 16-bit coordinates, kept behind handles.
#pragma once

#include "QuickDrawTypes.h"

RgnHandle NewRgn();
void DisposeRgn(RgnHandle region);
void CopyRgn(RgnHandle from, RgnHandle to);
void SetEmptyRgn(RgnHandle region);
void RectRgn(RgnHandle region, const Rect* r);
void SetRectRgn(RgnHandle region, SInt16 left, SInt16 top, SInt16 right, SInt16 bottom);
void OffsetRgn(RgnHandle region, SInt16 dh, SInt16 dv);
// result may be either operand.
void UnionRgn(RgnHandle a, RgnHandle b, RgnHandle result);
void SectRgn(RgnHandle a, RgnHandle b, RgnHandle result);
void DiffRgn(RgnHandle a, RgnHandle b, RgnHandle result);
void XorRgn(RgnHandle a, RgnHandle b, RgnHandle result);
Boolean PtInRgn(Point point, RgnHandle region);
Boolean RectInRgn(const Rect* r, RgnHandle region);
Boolean EmptyRgn(RgnHandle region);
// True when the region is one rect or none: its bounds are the whole of it.
Boolean IsRegionRectangular(RgnHandle region);
Rect* GetRegionBounds(RgnHandle region, Rect* bounds);
