// Putting a source onto the covered pixels of a port in a transfer mode.
#pragma once

#include <QImage>
#include <QPoint>

#include "QuickDrawTypes.h"
#include "detail/Coverage.h"
#include "detail/Port.h"

namespace platform::qd {

// What is drawn. A one-bit source (a pattern, text glyphs, a solid pen) has a bit per pixel: set bits take the
// fore colour, clear bits the back colour. A colour source (an image being copied) has a colour per pixel.
struct Source {
    enum class Kind { pattern, glyphs, image };
    Kind kind = Kind::pattern;
    Pattern pattern{};              // pattern: aligned to the port's pixels
    // glyphs: a bit is set where the image's alpha is at least half; image: the colours. The image's pixels
    // from are stretched (nearest pixel) onto the port's pixels to.
    const QImage* image = nullptr;
    QRect from;
    QRect to;
    bool useAlpha = false;          // image: composite by the image's alpha (pictures), whatever the mode
    // glyphs: a set bit whose pixel has a colour of its own (a colour font's emoji or flag; the plain glyphs are
    // drawn black) takes that colour, over what is there by its alpha, instead of the fore colour.
    bool keepsGlyphColours = false;
};

// A pattern with every bit set: the fore colour everywhere.
Pattern SolidPattern();

// Applies mode to every covered pixel of port (the coverage must already be clipped). Modes 0..3 and 8..11 are
// the boolean modes (the source and the pattern forms act alike), 32 blend, 36 transparent, 39 adMin and 50
// hilite; any other mode copies. When the port's highlight mode is on, XOR modes and inversion swap the back
// and highlight colours instead, and the highlight mode ends with the operation.
void Transfer(OpaqueGrafPtr& port, const Coverage& coverage, const Source& source, SInt16 mode);
// The same, drawing into target with the fore, back and blend colours of another port: copying between ports
// takes its colours from the current port, as QuickDraw does.
void Transfer(OpaqueGrafPtr& target, const Coverage& coverage, const Source& source, SInt16 mode,
              const OpaqueGrafPtr& colours);

// The mode a pen mode draws shapes in: a source mode (0..7) becomes its pattern mode (8..15).
SInt16 ShapeMode(SInt16 penMode);
// The mode CopyBits copies in: a pattern mode (8..15) acts as its source mode.
SInt16 CopyMode(SInt16 mode);

// Inverts the covered pixels (InvertRect and its kin), or highlights them when the highlight mode is on.
void Invert(OpaqueGrafPtr& port, const Coverage& coverage);

}  // namespace platform::qd
