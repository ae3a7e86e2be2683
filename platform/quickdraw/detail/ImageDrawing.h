// Drawing an image (a picture or an icon) into the current port.
#pragma once

#include <QImage>
#include <QRect>

#include "QuickDrawTypes.h"

namespace platform::qd {

// Draws image scaled to the local rect destination of the current port, composited by its alpha and clipped to
// the port's clip region.
void DrawImageInto(const QImage& image, const Rect& destination);

}  // namespace platform::qd
