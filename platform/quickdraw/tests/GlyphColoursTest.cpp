// Text glyphs put onto a port: a plain glyph's pixels (drawn black) take the fore colour; a pixel of a colour font's
// glyph (an emoji, a flag) keeps its own colour where the text is drawn in the fore colour, and takes the fore colour
// like the rest in the other modes.
#include <gtest/gtest.h>

#include <QImage>

#include "QDTestPort.h"
#include "detail/Coverage.h"
#include "detail/Port.h"
#include "detail/Transfer.h"

using namespace qdtest;
using namespace platform::qd;

namespace {

TEST(GlyphColours, AColourGlyphKeepsItsColoursWhereTextTakesTheForeColour) {
    struct Case {
        const char* what;
        bool keeps;
        QRgb flagPixel;
    };
    const RGBColor blue = Rgb8(0, 0, 200);
    const Case cases[] = {
        {"text drawn in the fore colour (srcOr, srcCopy)", true, Q(Rgb8(220, 30, 40))},
        {"text drawn in another mode", false, Q(blue)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestPort port(4, 1);
        RGBForeColor(&blue);
        // A plain glyph's pixel, a flag's red pixel, a clear pixel.
        QImage glyphs(3, 1, QImage::Format_ARGB32);
        glyphs.setPixel(0, 0, qRgba(0, 0, 0, 255));
        glyphs.setPixel(1, 0, qRgba(220, 30, 40, 255));
        glyphs.setPixel(2, 0, qRgba(0, 0, 0, 0));
        Source source;
        source.kind = Source::Kind::glyphs;
        source.image = &glyphs;
        source.from = glyphs.rect();
        source.to = QRect(0, 0, 3, 1);
        source.keepsGlyphColours = c.keeps;
        OpaqueGrafPtr* current = reinterpret_cast<OpaqueGrafPtr*>(port.world());
        Transfer(*current, RectCoverage(QRect(0, 0, 4, 1), QRect(0, 0, 3, 1)), source, srcOr);
        EXPECT_EQ(port.pixel(0, 0), Q(blue));
        EXPECT_EQ(port.pixel(1, 0), c.flagPixel);
        EXPECT_EQ(port.pixel(2, 0), Q(Rgb8(255, 255, 255)));
    }
}

}  // namespace
