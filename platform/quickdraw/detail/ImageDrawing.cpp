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
    QImage scaled = image.convertToFormat(QImage::Format_ARGB32);
    if (scaled.size() != to.size()) {
        scaled = scaled.scaled(to.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    }
    Coverage coverage = RectCoverage(to);
    coverage.clipTo(PixelClip(*port));
    Source source;
    source.kind = Source::Kind::image;
    source.image = &scaled;
    source.offset = to.topLeft();
    source.useAlpha = true;
    Transfer(*port, coverage, source, srcCopy);
}

}  // namespace platform::qd
