#include "QDOffscreen.h"

#include "MacErrors.h"
#include "QDPorts.h"
#include "QDScreen.h"
#include "detail/Coverage.h"
#include "detail/Port.h"
#include "detail/Region.h"
#include "detail/Transfer.h"

using namespace platform::qd;

namespace {

// Where the part of from that lies inside valid lands when from is stretched onto to.
QRect MapInside(const QRect& from, const QRect& to, const QRect& valid) {
    const QRect part = from & valid;
    if (part.isEmpty()) return QRect();
    const double sx = static_cast<double>(to.width()) / from.width();
    const double sy = static_cast<double>(to.height()) / from.height();
    const int left = to.left() + static_cast<int>((part.left() - from.left()) * sx);
    const int top = to.top() + static_cast<int>((part.top() - from.top()) * sy);
    const int right = to.left() + static_cast<int>((part.right() + 1 - from.left()) * sx);
    const int bottom = to.top() + static_cast<int>((part.bottom() + 1 - from.top()) * sy);
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

}  // namespace

QDErr NewGWorld(GWorldPtr* world, SInt16 depth, const Rect* bounds, CTabHandle, GDHandle, GWorldFlags) {
    if (world == nullptr || bounds == nullptr || depth < 0) return paramErr;
    *world = nullptr;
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

Ptr GetPixBaseAddr(PixMapHandle pixMap) {
    return pixMap != nullptr && *pixMap != nullptr ? (*pixMap)->baseAddr : nullptr;
}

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
    // A copy of the source first, so that a copy within one port reads the pixels as they were.
    QImage piece = src->image.copy(from);
    if (piece.size() != to.size()) piece = piece.scaled(to.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    Coverage coverage = RectCoverage(MapInside(from, to, src->image.rect()));
    coverage.clipTo(dst == CurrentPort() ? PixelClip(*dst) : QRegion(dst->image.rect()));
    if (maskRegion != nullptr) coverage.clipTo(LocalToPixels(*dst, RegionOf(maskRegion)));
    Source source;
    source.kind = Source::Kind::image;
    source.image = &piece;
    source.offset = to.topLeft();
    const OpaqueGrafPtr* current = CurrentPort();
    Transfer(*dst, coverage, source, CopyMode(mode), current != nullptr ? *current : *dst);
}
