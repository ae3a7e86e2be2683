/*
 * Turns colour icon artwork into toolbox-style handles and plots them. GetCIcon hides the decoded
 * image behind the public CIcon part of a larger record, and PlotCIconHandle and DisposeCIcon cast
 * the handle back to reach it, so both need a handle that GetCIcon made.
 */
#include "QDColorIcons.h"

#include <algorithm>

#include "MacErrors.h"
#include "detail/Artwork.h"
#include "detail/ImageDrawing.h"
#include "detail/Port.h"

using namespace platform::qd;

namespace {

struct ColorIconData : CIcon {
    QImage image;
};

const QImage& ImageOf(CIconHandle icon) {
    return static_cast<ColorIconData*>(*icon)->image;
}

// The icon's own size centred in r, scaled down (keeping its proportions) when r is smaller.
Rect Centred(const Rect& r, const QImage& image) {
    // Both sides must fit for the icon to keep its size. A 32 x 32 icon in a rect 20 wide and 16
    // high shrinks to 16 x 16 and lands 2 pixels in from the left, 0 from the top.
    const QSize room(r.right - r.left, r.bottom - r.top);
    const QSize size = image.size().boundedTo(room) == image.size()
                           ? image.size()
                           : image.size().scaled(room, Qt::KeepAspectRatio);
    const int left = r.left + (room.width() - size.width()) / 2;
    const int top = r.top + (room.height() - size.height()) / 2;
    return Rect{static_cast<SInt16>(top), static_cast<SInt16>(left), static_cast<SInt16>(top + size.height()),
                static_cast<SInt16>(left + size.width())};
}

}  // namespace

CIconHandle GetCIcon(SInt16 id) {
    const QImage image = ArtImage(ArtKind::colorIcon, id);
    if (image.isNull()) {
        SetQDError(resNotFound);
        return nullptr;
    }
    SetQDError(noErr);
    auto* data = new ColorIconData{};
    data->iconPMap.bounds = Rect{0, 0, static_cast<SInt16>(image.height()), static_cast<SInt16>(image.width())};
    data->iconPMap.pixelType = kDirectPixels;
    data->iconPMap.pixelSize = kPixelDepth;
    data->image = image;
    return new CIcon*(data);
}

void DisposeCIcon(CIconHandle icon) {
    if (icon == nullptr) return;
    // The cast back matters: CIcon has no virtual destructor, so deleting through it would not
    // destroy the image.
    delete static_cast<ColorIconData*>(*icon);
    delete icon;
}

OSErr PlotCIconHandle(const Rect* r, IconAlignmentType alignment, IconTransformType, CIconHandle icon) {
    if (r == nullptr || icon == nullptr || *icon == nullptr) return paramErr;
    const QImage& image = ImageOf(icon);
    DrawImageInto(image, alignment == kAlignAbsoluteCenter ? Centred(*r, image) : *r);
    return noErr;
}
