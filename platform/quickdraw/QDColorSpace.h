// Colour conversions of the Color Picker package. HSL components are fractions of 65535: hue 0..65535 stands for
// 0..360 degrees (red at 0), saturation and lightness 0..65535; lightness is the mean of the largest and the
// smallest RGB component, so a grey of component c has lightness c.
#pragma once

#include "QuickDrawTypes.h"

using SmallFract = UInt16;

struct HSLColor {
    SmallFract hue;
    SmallFract saturation;
    SmallFract lightness;
};

void RGB2HSL(const RGBColor* rgb, HSLColor* hsl);
void HSL2RGB(const HSLColor* hsl, RGBColor* rgb);
