// Highlighting: with the highlight mode on, the next inversion or XOR drawing swaps the back colour and the
// highlight colour instead of inverting, and every drawing operation turns the mode off again. The mode is the
// low-memory highlight byte; its bit hiliteBit is clear while the mode is on.
#pragma once

#include "QuickDrawTypes.h"

UInt8 LMGetHiliteMode();
void LMSetHiliteMode(UInt8 value);
void LMGetHiliteRGB(RGBColor* colour);
