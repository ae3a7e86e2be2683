// Color Picker stand-in: GetColor asks the answerer for a colour (a person gets the colour dialog, a test its
// queued answer). RGBColor is QuickDraw's record of three 16-bit components, red, green and blue in that order;
// the picker only reads and writes those.
#pragma once

#include "CarbonTypes.h"

struct RGBColor;

// True, with outColor set, when a colour was chosen; false (outColor untouched) when the dialog was cancelled
// or nothing was queued. where is ignored: the dialog is placed by the window system.
Boolean GetColor(Point where, ConstStr255Param prompt, const RGBColor* inColor, RGBColor* outColor);
