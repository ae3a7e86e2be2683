// The stand-in's Qt side, for the other stand-ins (windows, resources) and tests: ports over images that a window
// shows, and artwork given as images. System code never includes this header.
#pragma once

#include <functional>

#include <QImage>
#include <QRegion>

#include "QuickDrawTypes.h"

// A port for a window's content: width x height pixels, local coordinates from (0, 0), its top-left pixel at
// globalTopLeft on the screen. Null when the size is not positive or too large for 16-bit coordinates.
CGrafPtr TarnQDNewWindowPort(int width, int height, Point globalTopLeft);
void TarnQDDisposeWindowPort(CGrafPtr port);
// A new size keeps the pixels that still fit; new pixels are white.
void TarnQDResizePort(CGrafPtr port, int width, int height);
void TarnQDMovePort(CGrafPtr port, Point globalTopLeft);
// The pixels of a port (a window's or a GWorld's); a null image for no port.
const QImage& TarnQDPortImage(CGrafPtr port);
// Called with the flushed pixels (image coordinates) whenever QDFlushPortBuffer flushes the port.
void TarnQDSetFlushHandler(CGrafPtr port, std::function<void(const QRegion&)> handler);

void TarnQDRegisterPictureImage(SInt16 id, const QImage& image);
void TarnQDRegisterColorIconImage(SInt16 id, const QImage& image);
void TarnQDRegisterCursorImage(SInt16 id, const QImage& image, Point hotSpot);
