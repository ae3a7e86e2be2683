/*
 * Keeps one highlight mode byte and one highlight colour for the whole program, and hands the mode
 * out as a one-shot: asking through ConsumeHighlight also turns it off.
 */
#include "QDHighlight.h"

#include "detail/Highlight.h"
#include "detail/Port.h"

namespace {

constexpr UInt8 kHighlightOff = 0xFF;
// A light blue selection colour, as the desktop's highlight commonly is.
constexpr RGBColor kDefaultHighlight{0xB5B5, 0xD5D5, 0xFFFF};

UInt8 gHiliteMode = kHighlightOff;
RGBColor gHiliteRGB = kDefaultHighlight;

}  // namespace

UInt8 LMGetHiliteMode() {
    return gHiliteMode;
}

void LMSetHiliteMode(UInt8 value) {
    gHiliteMode = value;
}

void LMGetHiliteRGB(RGBColor* colour) {
    if (colour != nullptr) *colour = gHiliteRGB;
}

namespace platform::qd {

bool ConsumeHighlight() {
    const bool on = (gHiliteMode & (1u << hiliteBit)) == 0;
    // Set whether or not it was set before, so a second call in a row answers false; the byte's
    // other bits keep their values.
    gHiliteMode = static_cast<UInt8>(gHiliteMode | (1u << hiliteBit));
    return on;
}

QRgb HighlightColour() {
    return ToQRgb(gHiliteRGB);
}

}  // namespace platform::qd
