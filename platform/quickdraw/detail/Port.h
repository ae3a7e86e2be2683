// What a port is underneath: a QImage and the drawing state QuickDraw keeps with it. Only the stand-in's own
// sources include this header.
#pragma once

#include <functional>

#include <QImage>
#include <QRect>
#include <QRegion>
#include <QRgb>

#include "QuickDrawTypes.h"

struct OpaqueGrafPtr {
    QImage image;                  // Format_RGB32, one pixel per local coordinate unit
    PixMap pixMap{};               // the image as copying sees it; bounds follow the origin
    PixMap* pixMapMaster = &pixMap;  // what a PixMapHandle points at
    Point origin{0, 0};            // local coordinates of the image's top-left pixel
    Point globalTopLeft{0, 0};     // global coordinates of that pixel (a window's content; 0 for a GWorld)
    QRegion clip;                  // in local coordinates, as QuickDraw keeps it (SetOrigin does not move it)
    PenState pen{};
    RGBColor fore{0, 0, 0};
    RGBColor back{0xFFFF, 0xFFFF, 0xFFFF};
    RGBColor opColor{0x8000, 0x8000, 0x8000};
    Pattern backPat{};
    SInt16 txFont = 0;
    SInt16 txSize = 0;
    Style txFace = 0;
    SInt16 txMode = srcOr;
    bool offscreen = false;
    std::function<void(const QRegion&)> onFlush;  // shows flushed pixels (a window's port)
};

namespace platform::qd {

// Every port, GWorld, icon and the screen hold direct colour, 32 bits a pixel (8 bits a component).
constexpr SInt16 kDirectPixels = 16;
constexpr SInt16 kPixelDepth = 32;
// Where an image's alpha counts as opaque (cursor masks, glyphs).
constexpr int kHalfAlpha = 128;

// A new port of width x height pixels whose top-left pixel has the local coordinates topLeft, with QuickDraw's
// initial state (normal pen, black on white, clip wide open, image white). Null when the image cannot be had.
OpaqueGrafPtr* NewPort(int width, int height, Point topLeft);
void DisposePort(OpaqueGrafPtr* port);
bool IsLivePort(const OpaqueGrafPtr* port);
// The port whose pixels a BitMap or PixMap describes, or null.
OpaqueGrafPtr* PortOfBitMap(const BitMap* bits);
// The current port (SetPort, SetGWorld), or null when none is set or it was disposed.
OpaqueGrafPtr* CurrentPort();

// Keeps the PixMap in step with the image and the origin.
void SyncPixMap(OpaqueGrafPtr& port);

// Local coordinates to pixel coordinates of the port's image.
QRect PixelRect(const OpaqueGrafPtr& port, const Rect& local);
QPoint PixelPoint(const OpaqueGrafPtr& port, Point local);
// The pixels drawing may touch: the clip region moved to pixels, within the image.
QRegion PixelClip(const OpaqueGrafPtr& port);
// Rect bounds holding every pixel of PixelClip, without building the region: asked for every shape drawn.
QRect PixelClipBounds(const OpaqueGrafPtr& port);
// A region given in local coordinates of port, moved to its pixels.
QRegion LocalToPixels(const OpaqueGrafPtr& port, const QRegion& local);

// Colours: a 16-bit component becomes its high byte.
QRgb ToQRgb(const RGBColor& colour);

// The whole 16-bit coordinate plane: a wide-open clip.
QRect WideOpenRect();

// Records the result that QDError answers.
void SetQDError(OSErr error);

}  // namespace platform::qd
