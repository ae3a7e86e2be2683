// Pictures ('PICT') by resource id. A picture here is the program's image for that id; it draws scaled into the
// destination rect, composited by its transparency, clipped to the current port's clip region.
#pragma once

#include "QuickDrawTypes.h"

struct Picture {
    SInt16 picSize;
    Rect picFrame;  // (0, 0) to the image's height and width
};
using PicPtr = Picture*;
using PicHandle = Picture**;

// A new handle on the picture of id, or null (QDError resNotFound) when there is none. Give it back with
// KillPicture.
PicHandle GetPicture(SInt16 id);
void DrawPicture(PicHandle picture, const Rect* destination);
void KillPicture(PicHandle picture);
