// Whether text on a colour reads better white than black: the one with the higher contrast ratio against it, from the
// colour's relative luminance (WCAG 2: sRGB components made linear, weighted 0.2126, 0.7152 and 0.0722). A box's and a
// plug selector's captions take their text traits by it, so that a dark purple or blue box gets a white caption and a
// bright one a black caption, whatever the colour's HSL lightness says.
#pragma once

#include "QuickDrawTypes.h"

bool WhiteTextReadsBetterOn(const RGBColor& colour);
