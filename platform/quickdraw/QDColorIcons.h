// Colour icons ('cicn') by resource id, drawn with their transparency.
#pragma once

#include "QuickDrawTypes.h"

struct CIcon {
    PixMap iconPMap;  // bounds: (0, 0) to the icon's height and width
};
using CIconPtr = CIcon*;
using CIconHandle = CIcon**;

// A new handle on the icon of id, or null (QDError resNotFound) when there is none. Give it back with
// DisposeCIcon.
CIconHandle GetCIcon(SInt16 id);
void DisposeCIcon(CIconHandle icon);
// kAlignNone stretches the icon to r; kAlignAbsoluteCenter draws it at its own size centred in r (scaled down to
// fit when larger). Every transform draws as kTransformNone. paramErr for a null icon or rect.
OSErr PlotCIconHandle(const Rect* r, IconAlignmentType alignment, IconTransformType transform, CIconHandle icon);
