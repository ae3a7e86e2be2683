/*
 * Owns the ports that NewPort makes, and holds the current port, the last error and the standard
 * patterns. Callers keep plain pointers, which are looked up in the port list before use, so a
 * disposed port counts as none. Positions come in two systems: local ones, offset by the port's
 * origin, and pixel ones, which start at the image's top-left corner. Code that changes the origin
 * or the image must call SyncPixMap afterwards, or the PixMap that callers see no longer matches
 * the port.
 */
#include "QDPorts.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

#include "MacErrors.h"
#include "detail/Coverage.h"
#include "detail/Port.h"
#include "detail/Region.h"

namespace {

// A static inside a function, so the list exists at its first use, even during static
// initialisation. The unique_ptr elements keep each port at a fixed address while the vector grows
// or shrinks.
std::vector<std::unique_ptr<OpaqueGrafPtr>>& Ports() {
    static std::vector<std::unique_ptr<OpaqueGrafPtr>> ports;
    return ports;
}

OpaqueGrafPtr* gCurrent = nullptr;
OSErr gQDError = noErr;

constexpr Pattern kBlack{{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};
constexpr Pattern kWhite{{0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}};
constexpr Pattern kGray{{0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}};
constexpr Pattern kLightGray{{0x88, 0x22, 0x88, 0x22, 0x88, 0x22, 0x88, 0x22}};
constexpr Pattern kDarkGray{{0x77, 0xDD, 0x77, 0xDD, 0x77, 0xDD, 0x77, 0xDD}};

Pattern* Give(const Pattern& pattern, Pattern* result) {
    if (result != nullptr) *result = pattern;
    return result;
}

}  // namespace

namespace platform::qd {

// Answers null for a side outside 1..32767 or when the image cannot be allocated. Otherwise the
// port is white and the list owns it, so the caller must end it with DisposePort and not with
// delete.
OpaqueGrafPtr* NewPort(int width, int height, Point topLeft) {
    if (width <= 0 || height <= 0 || width > std::numeric_limits<SInt16>::max() ||
        height > std::numeric_limits<SInt16>::max()) {
        return nullptr;
    }
    auto port = std::make_unique<OpaqueGrafPtr>();
    port->image = QImage(width, height, QImage::Format_RGB32);
    if (port->image.isNull()) return nullptr;
    port->image.fill(0xFFFFFFFFu);
    port->origin = topLeft;
    port->clip = QRegion(WideOpenRect());
    port->pen = PenState{Point{0, 0}, Point{1, 1}, patCopy, kBlack};
    port->backPat = kWhite;
    // Comes after the image and the origin are set, since the PixMap is derived from both.
    SyncPixMap(*port);
    Ports().push_back(std::move(port));
    return Ports().back().get();
}

void DisposePort(OpaqueGrafPtr* port) {
    auto& ports = Ports();
    const auto it = std::find_if(ports.begin(), ports.end(), [port](const auto& p) { return p.get() == port; });
    if (it == ports.end()) return;
    // Cleared before the port is destroyed, so that gCurrent does not dangle. No other port takes
    // its place: the caller has to set one.
    if (gCurrent == port) gCurrent = nullptr;
    ports.erase(it);
}

bool IsLivePort(const OpaqueGrafPtr* port) {
    const auto& ports = Ports();
    return port != nullptr &&
           std::any_of(ports.begin(), ports.end(), [port](const auto& p) { return p.get() == port; });
}

OpaqueGrafPtr* PortOfBitMap(const BitMap* bits) {
    if (bits == nullptr) return nullptr;
    for (const auto& port : Ports()) {
        // A bitmap is recognised by its address and not by its contents, so a caller's own copy of
        // a port's BitMap finds no port.
        if (static_cast<const BitMap*>(&port->pixMap) == bits) return port.get();
    }
    return nullptr;
}

OpaqueGrafPtr* CurrentPort() {
    return gCurrent;
}

void SyncPixMap(OpaqueGrafPtr& port) {
    PixMap& pm = port.pixMap;
    // bits() gives the image its own buffer if it was sharing one, so the address is not that of
    // another image's pixels.
    pm.baseAddr = reinterpret_cast<Ptr>(port.image.bits());
    // Capped to keep within the field: 1000 pixels of 4 bytes give 4000, while 4096 pixels take
    // 16384 bytes and are reported as 16383.
    pm.rowBytes = static_cast<SInt16>(std::min<qsizetype>(port.image.bytesPerLine(), 0x3FFF));
    pm.bounds = Rect{port.origin.v, port.origin.h, static_cast<SInt16>(port.origin.v + port.image.height()),
                     static_cast<SInt16>(port.origin.h + port.image.width())};
    pm.pixelType = kDirectPixels;
    pm.pixelSize = kPixelDepth;
    pm.cmpCount = 3;
    pm.cmpSize = 8;
}

QRect PixelRect(const OpaqueGrafPtr& port, const Rect& local) {
    if (local.right <= local.left || local.bottom <= local.top) return QRect();
    // QRect's second corner is inclusive, hence the - 1: with the origin at 10, a local rect from
    // 10 to 30 becomes pixels 0 to 19.
    return QRect(QPoint(local.left - port.origin.h, local.top - port.origin.v),
                 QPoint(local.right - port.origin.h - 1, local.bottom - port.origin.v - 1));
}

QPoint PixelPoint(const OpaqueGrafPtr& port, Point local) {
    return QPoint(local.h - port.origin.h, local.v - port.origin.v);
}

QRegion LocalToPixels(const OpaqueGrafPtr& port, const QRegion& local) {
    return local.translated(-port.origin.h, -port.origin.v);
}

QRegion PixelClip(const OpaqueGrafPtr& port) {
    // The clip keeps its local numbers when the origin changes, so it is converted at each use. A
    // clip starting at 0 with the origin at 10 starts at pixel -10, and the image's rect cuts off
    // what lies outside.
    return LocalToPixels(port, port.clip) & QRegion(port.image.rect());
}

QRect PixelClipBounds(const OpaqueGrafPtr& port) {
    // Works from the clip's bounding box, so holes and notches in the clip do not show in the
    // answer.
    return Common(port.clip.boundingRect().translated(-port.origin.h, -port.origin.v), port.image.rect());
}

QRgb ToQRgb(const RGBColor& colour) {
    // Keeps the high byte of each 16-bit component: 0xB5B5 becomes 0xB5.
    return qRgb(colour.red >> 8, colour.green >> 8, colour.blue >> 8);
}

QRect WideOpenRect() {
    constexpr int kMin = std::numeric_limits<SInt16>::min();
    constexpr int kMax = std::numeric_limits<SInt16>::max();
    // The last pixel is 32766, so that the exclusive edge one beyond it, 32767, still fits a
    // SInt16.
    return QRect(QPoint(kMin, kMin), QPoint(kMax - 1, kMax - 1));
}

void SetQDError(OSErr error) {
    gQDError = error;
}

}  // namespace platform::qd

using namespace platform::qd;

void SetPort(GrafPtr port) {
    // A pointer that is not in the list, null included, leaves no current port; the former one
    // does not stay.
    gCurrent = IsLivePort(port) ? port : nullptr;
}

void GetPort(GrafPtr* port) {
    if (port != nullptr) *port = gCurrent;
}

void SetOrigin(SInt16 h, SInt16 v) {
    if (gCurrent == nullptr) return;
    gCurrent->origin = Point{v, h};
    SyncPixMap(*gCurrent);
}

Rect* GetPortBounds(CGrafPtr port, Rect* bounds) {
    if (bounds == nullptr) return bounds;
    *bounds = IsLivePort(port) ? port->pixMap.bounds : Rect{0, 0, 0, 0};
    return bounds;
}

Boolean IsValidPort(CGrafPtr port) {
    return IsLivePort(port);
}

PixMapHandle GetPortPixMap(CGrafPtr port) {
    // The handle points at a field of the port itself: it ends with the port, and the caller must
    // not free it.
    return IsLivePort(port) ? &port->pixMapMaster : nullptr;
}

const BitMap* GetPortBitMapForCopyBits(CGrafPtr port) {
    return IsLivePort(port) ? &port->pixMap : nullptr;
}

SInt16 GetPixDepth(PixMapHandle pixMap) {
    return pixMap != nullptr && *pixMap != nullptr ? (*pixMap)->pixelSize : 0;
}

void ClipRect(const Rect* r) {
    if (gCurrent == nullptr || r == nullptr) return;
    // An empty rect gives an empty clip, which shuts out all drawing instead of lifting the limit.
    gCurrent->clip = r->right > r->left && r->bottom > r->top
                         ? QRegion(QRect(QPoint(r->left, r->top), QPoint(r->right - 1, r->bottom - 1)))
                         : QRegion();
}

void SetClip(RgnHandle region) {
    if (gCurrent != nullptr && region != nullptr) gCurrent->clip = RegionOf(region);
}

void GetClip(RgnHandle region) {
    if (gCurrent != nullptr) SetRegion(region, gCurrent->clip);
}

void LocalToGlobal(Point* point) {
    if (gCurrent == nullptr || point == nullptr) return;
    // Taking off the origin gives the pixel position, and adding globalTopLeft the screen
    // position: local 30 with the origin at 10 and globalTopLeft at 100 is 120. GlobalToLocal
    // undoes the same two steps.
    point->h = static_cast<SInt16>(point->h - gCurrent->origin.h + gCurrent->globalTopLeft.h);
    point->v = static_cast<SInt16>(point->v - gCurrent->origin.v + gCurrent->globalTopLeft.v);
}

void GlobalToLocal(Point* point) {
    if (gCurrent == nullptr || point == nullptr) return;
    point->h = static_cast<SInt16>(point->h - gCurrent->globalTopLeft.h + gCurrent->origin.h);
    point->v = static_cast<SInt16>(point->v - gCurrent->globalTopLeft.v + gCurrent->origin.v);
}

void QDFlushPortBuffer(CGrafPtr port, RgnHandle region) {
    if (!IsLivePort(port) || !port->onFlush) return;
    // onFlush is given pixel coordinates, not local ones; a null region stands for the whole
    // image.
    port->onFlush(region != nullptr ? LocalToPixels(*port, RegionOf(region)) : QRegion(port->image.rect()));
}

OSErr QDError() {
    return gQDError;
}

Pattern* GetQDGlobalsBlack(Pattern* result) {
    return Give(kBlack, result);
}
Pattern* GetQDGlobalsWhite(Pattern* result) {
    return Give(kWhite, result);
}
Pattern* GetQDGlobalsGray(Pattern* result) {
    return Give(kGray, result);
}
Pattern* GetQDGlobalsLightGray(Pattern* result) {
    return Give(kLightGray, result);
}
Pattern* GetQDGlobalsDarkGray(Pattern* result) {
    return Give(kDarkGray, result);
}
