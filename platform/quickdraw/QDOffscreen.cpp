/*
 * Creates offscreen ports and copies pixels between ports. A GWorld is an ordinary port from
 * NewPort with its offscreen flag set, so it shares the port list and the current port with the
 * rest. CopyBits finds both ports from their bitmaps, turns the rects into pixel coordinates,
 * narrows the coverage by the clips and lets Transfer combine the pixels.
 */
#include "QDOffscreen.h"

#include "MacErrors.h"
#include "QDPorts.h"
#include "QDScreen.h"
#include "detail/Coverage.h"
#include "detail/Port.h"
#include "detail/Region.h"
#include "detail/Transfer.h"

using namespace platform::qd;


QDErr NewGWorld(GWorldPtr* world, SInt16 depth, const Rect* bounds, CTabHandle, GDHandle, GWorldFlags) {
    if (world == nullptr || bounds == nullptr || depth < 0) return paramErr;
    *world = nullptr;
    // Worked out in int, because the difference of two 16-bit edges may not fit 16 bits: -20000 to
    // 20000 is 40000, which NewPort then refuses.
    const int width = bounds->right - bounds->left;
    const int height = bounds->bottom - bounds->top;
    if (width <= 0 || height <= 0) return paramErr;
    OpaqueGrafPtr* port = NewPort(width, height, Point{bounds->top, bounds->left});
    if (port == nullptr) return memFullErr;
    port->offscreen = true;
    *world = port;
    return noErr;
}

void DisposeGWorld(GWorldPtr world) {
    // The list is searched before the flag is read, so a pointer to a port already disposed of is
    // not followed. A port that is not a GWorld is left alone.
    if (IsLivePort(world) && world->offscreen) DisposePort(world);
}

void GetGWorld(CGrafPtr* port, GDHandle* device) {
    if (port != nullptr) *port = CurrentPort();
    if (device != nullptr) *device = GetMainDevice();
}

void SetGWorld(CGrafPtr port, GDHandle) {
    SetPort(port);
}

PixMapHandle GetGWorldPixMap(GWorldPtr world) {
    return GetPortPixMap(world);
}

Boolean LockPixels(PixMapHandle pixMap) {
    return pixMap != nullptr;
}

void UnlockPixels(PixMapHandle) {}

void CopyBits(const BitMap* srcBits, const BitMap* dstBits, const Rect* srcRect, const Rect* dstRect, SInt16 mode,
              RgnHandle maskRegion) {
    OpaqueGrafPtr* src = PortOfBitMap(srcBits);
    OpaqueGrafPtr* dst = PortOfBitMap(dstBits);
    if (src == nullptr || dst == nullptr || srcRect == nullptr || dstRect == nullptr) {
        SetQDError(paramErr);
        return;
    }
    SetQDError(noErr);
    const QRect from = PixelRect(*src, *srcRect);
    const QRect to = PixelRect(*dst, *dstRect);
    if (from.isEmpty() || to.isEmpty()) return;
    // A copy within one port reads the pixels as they were before it.
    const QImage pixels = src == dst ? src->image.copy() : src->image;
    const QRegion limit = dst == CurrentPort() ? PixelClip(*dst) : QRegion(dst->image.rect());
    Coverage coverage = RectCoverage(limit.boundingRect(), to);
    coverage.clipTo(limit);
    // The mask is in the destination's local coordinates, so it is shifted by that port's origin
    // before it narrows the coverage.
    if (maskRegion != nullptr) coverage.clipTo(LocalToPixels(*dst, RegionOf(maskRegion)));
    Source source;
    source.kind = Source::Kind::image;
    source.image = &pixels;
    source.from = from;
    source.to = to;
    const OpaqueGrafPtr* current = CurrentPort();
    Transfer(*dst, coverage, source, CopyMode(mode), current != nullptr ? *current : *dst);
}
