// Small Carbon types shared by the stand-in's headers. Widths follow the 32-bit Mac: Size was a long.
#pragma once

#include "MacTypes.h"

using Size = SInt32;

struct Point {
    SInt16 v;
    SInt16 h;
};

// Regions are never drawn here; the handle only keeps call shapes.
struct MacRegion;
using RgnHandle = MacRegion**;
