// The program's artwork and tables, and the window ports of the stand-in's Qt side.
#include <QPainter>
#include <QString>

#include "MacErrors.h"
#include "TarnQuickDraw.h"
#include "TarnQuickDrawQt.h"
#include "detail/Artwork.h"
#include "detail/Port.h"

using namespace platform::qd;

namespace {

OSErr RegisterPath(ArtKind kind, SInt16 id, const char* imagePath) {
    if (imagePath == nullptr) return paramErr;
    RegisterArtPath(kind, id, QString::fromUtf8(imagePath));
    return noErr;
}

}  // namespace

OSErr TarnQDRegisterPicture(SInt16 id, const char* imagePath) {
    return RegisterPath(ArtKind::picture, id, imagePath);
}

OSErr TarnQDRegisterColorIcon(SInt16 id, const char* imagePath) {
    return RegisterPath(ArtKind::colorIcon, id, imagePath);
}

OSErr TarnQDRegisterColorTable(SInt16 id, const RGBColor* colours, SInt16 count) {
    if (colours == nullptr || count <= 0) return paramErr;
    // The colours are copied into a vector, so the caller's array need not outlive the call.
    RegisterColorTable(id, std::vector<RGBColor>(colours, colours + count));
    return noErr;
}

void TarnQDForgetResources() {
    RetireCursors();
    ForgetArtwork();
}

void TarnQDRegisterPictureImage(SInt16 id, const QImage& image) {
    RegisterArtImage(ArtKind::picture, id, image);
}

void TarnQDRegisterColorIconImage(SInt16 id, const QImage& image) {
    RegisterArtImage(ArtKind::colorIcon, id, image);
}

void TarnQDRegisterCursorImage(SInt16 id, const QImage& image, Point hotSpot) {
    RegisterArtImage(ArtKind::cursor, id, image);
    RegisterHotSpot(id, hotSpot);
}

// Local coordinates start at (0, 0) whatever the window's place, which is kept apart in
// globalTopLeft; moving a window therefore leaves its local coordinates alone.
CGrafPtr TarnQDNewWindowPort(int width, int height, Point globalTopLeft) {
    OpaqueGrafPtr* port = NewPort(width, height, Point{0, 0});
    if (port != nullptr) port->globalTopLeft = globalTopLeft;
    return port;
}

void TarnQDDisposeWindowPort(CGrafPtr port) {
    // Offscreen ports are left alone here, even when live.
    if (IsLivePort(port) && !port->offscreen) DisposePort(port);
}

void TarnQDResizePort(CGrafPtr port, int width, int height) {
    if (!IsLivePort(port) || width <= 0 || height <= 0) return;
    QImage resized(width, height, QImage::Format_RGB32);
    // If the new image cannot be allocated, the port keeps its old image and size.
    if (resized.isNull()) return;
    // White shows wherever the old image does not reach: going from 200 to 300 wide leaves columns
    // 200 to 299 white. Shrinking cuts off the right and bottom.
    resized.fill(0xFFFFFFFFu);
    QPainter painter(&resized);
    painter.drawImage(0, 0, port->image);
    painter.end();
    port->image = resized;
    // Must follow the assignment, because the port now has a different pixel buffer and size.
    SyncPixMap(*port);
}

void TarnQDMovePort(CGrafPtr port, Point globalTopLeft) {
    if (IsLivePort(port)) port->globalTopLeft = globalTopLeft;
}

const QImage& TarnQDPortImage(CGrafPtr port) {
    // A lasting empty image, so that a reference can be returned for a port that is not live.
    static const QImage kNone;
    return IsLivePort(port) ? port->image : kNone;
}

// Replaces any earlier handler; an empty function removes it.
void TarnQDSetFlushHandler(CGrafPtr port, std::function<void(const QRegion&)> handler) {
    if (IsLivePort(port)) port->onFlush = std::move(handler);
}
