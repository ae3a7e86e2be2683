// Rectangle and point arithmetic. A rect holds the pixels from (left, top) up to but not including
// (right, bottom); one whose right is not beyond its left, or bottom beyond its top, is empty.
#pragma once

#include "QuickDrawTypes.h"

void OffsetRect(Rect* r, SInt16 dh, SInt16 dv);
void InsetRect(Rect* r, SInt16 dh, SInt16 dv);
// The common part of a and b in result; false (and an empty result) when they do not meet.
Boolean SectRect(const Rect* a, const Rect* b, Rect* result);
void UnionRect(const Rect* a, const Rect* b, Rect* result);
Boolean PtInRect(Point point, const Rect* r);
Boolean EqualRect(const Rect* a, const Rect* b);
Boolean EmptyRect(const Rect* r);
