/*
 * Pairs a clipped coverage with an alpha-composited source and hands both to Transfer for the
 * current port; without a port or an image it does nothing.
 */
#include "detail/ImageDrawing.h"

#include "detail/Coverage.h"
#include "detail/Port.h"
#include "detail/Transfer.h"

namespace platform::qd {

void DrawImageInto(const QImage& image, const Rect& destination) {
    OpaqueGrafPtr* port = CurrentPort();
    if (port == nullptr || image.isNull()) return;
    const QRect to = PixelRect(*port, destination);
    if (to.isEmpty()) return;
    const QRegion clip = PixelClip(*port);
    Coverage coverage = RectCoverage(clip.boundingRect(), to);
    coverage.clipTo(clip);
    Source source;
    source.kind = Source::Kind::image;
    source.image = &image;
    source.from = image.rect();
    // Left unclipped, so a clip hides part of the image without changing its scale.
    source.to = to;
    source.useAlpha = true;
    Transfer(*port, coverage, source, srcCopy);
}

}  // namespace platform::qd
