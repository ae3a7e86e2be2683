/*
 * Draws a window into an image and counts the pixels in which an area of it differs from a stored
 * PNG.
 */
#include "WidgetTestSupport.h"

#include <cstdlib>

#include "TarnQuickDrawQt.h"

namespace widgettest {

QImage Render(LWindow* window) {
    window->Refresh();
    window->UpdatePort();
    return TarnQDPortImage(window->GetMacPort()).convertToFormat(QImage::Format_RGB32);
}

// Drops the alpha byte, leaving 0xRRGGBB.
unsigned Pixel(const QImage& image, int h, int v) { return image.pixel(h, v) & 0xFFFFFFu; }

int DifferingPixels(const QImage& image, const QRect& area, const char* name, int tolerance) {
    const QImage actual = image.copy(area);
    const QString path = QStringLiteral(TARN_WIDGETS_GOLDEN_DIR "/") + QLatin1String(name) + QStringLiteral(".png");
    QImage expected(path);
    // A golden is written just when none can be loaded and the variable is set; the image is then
    // compared with itself and gives 0.
    if (expected.isNull() && std::getenv("TARN_WRITE_GOLDEN") != nullptr) {
        actual.save(path);
        expected = actual;
    }
    if (expected.isNull() || expected.size() != actual.size()) {
        // A missing golden or another size counts as every pixel differing.
        return actual.width() * actual.height();
    }
    expected = expected.convertToFormat(QImage::Format_RGB32);
    int differing = 0;
    for (int y = 0; y < actual.height(); ++y) {
        for (int x = 0; x < actual.width(); ++x) {
            const QRgb a = actual.pixel(x, y);
            const QRgb e = expected.pixel(x, y);
            // The tolerance holds for each channel separately; 0 asks for an exact match.
            if (std::abs(qRed(a) - qRed(e)) > tolerance || std::abs(qGreen(a) - qGreen(e)) > tolerance ||
                std::abs(qBlue(a) - qBlue(e)) > tolerance) {
                ++differing;
            }
        }
    }
    return differing;
}

}  // namespace widgettest
