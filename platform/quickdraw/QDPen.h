// The current port's pen and colours. The pen's top-left corner sits at the pen location and draws a pnSize
// rectangle; its pattern's set bits take the fore colour, its clear bits the back colour.
#pragma once

#include "QuickDrawTypes.h"

// Size 1 x 1, mode patCopy, pattern black; the location stays.
void PenNormal();
void PenSize(SInt16 width, SInt16 height);
void PenPat(const Pattern* pattern);
// Shapes and lines drawn in a source mode (0..3) use the matching pattern mode (8..11).
void PenMode(SInt16 mode);
void GetPenState(PenState* state);
void SetPenState(const PenState* state);
void GetPen(Point* location);
void BackPat(const Pattern* pattern);

void RGBForeColor(const RGBColor* colour);
void RGBBackColor(const RGBColor* colour);
void GetForeColor(RGBColor* colour);
void GetBackColor(RGBColor* colour);
// The weight of the blend mode: each component, 0 (keep the destination) .. 65535 (take the source).
void OpColor(const RGBColor* colour);
