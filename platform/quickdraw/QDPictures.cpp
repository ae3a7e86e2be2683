/*
 * Looks up images by id and wraps each in a handle that DrawPicture paints and KillPicture frees.
 * The image lies behind the public Picture fields in a derived record, so these functions accept
 * only handles from GetPicture.
 */
#include "QDPictures.h"

#include "MacErrors.h"
#include "detail/Artwork.h"
#include "detail/ImageDrawing.h"
#include "detail/Port.h"

using namespace platform::qd;

namespace {

// The record a PicHandle leads to, with the image it stands for.
struct PictureData : Picture {
    QImage image;
};

}  // namespace

PicHandle GetPicture(SInt16 id) {
    const QImage image = ArtImage(ArtKind::picture, id);
    if (image.isNull()) {
        SetQDError(resNotFound);
        return nullptr;
    }
    SetQDError(noErr);
    auto* data = new PictureData{};
    data->picSize = static_cast<SInt16>(sizeof(Picture));
    data->picFrame = Rect{0, 0, static_cast<SInt16>(image.height()), static_cast<SInt16>(image.width())};
    data->image = image;
    // The master pointer is an allocation of its own, which is why KillPicture deletes twice.
    return new Picture*(data);
}

void DrawPicture(PicHandle picture, const Rect* destination) {
    if (picture == nullptr || *picture == nullptr || destination == nullptr) return;
    DrawImageInto(static_cast<PictureData*>(*picture)->image, *destination);
}

void KillPicture(PicHandle picture) {
    if (picture == nullptr) return;
    // Picture has no virtual destructor, so the cast back to the allocated type is needed to
    // destroy the image too.
    delete static_cast<PictureData*>(*picture);
    delete picture;
}
