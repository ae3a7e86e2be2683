/*
 * Chooses between white and black text by making each 16-bit component linear, weighting the three
 * into one luminance and comparing the contrast ratios.
 */
#include "CaptionContrast.h"

#include <cmath>

namespace {

// WCAG 2's relative luminance and contrast ratio.
constexpr double kRed = 0.2126;
constexpr double kGreen = 0.7152;
constexpr double kBlue = 0.0722;
constexpr double kFlare = 0.05;
constexpr double kLinearBelow = 0.04045;
constexpr double kLinearSlope = 12.92;
constexpr double kOffset = 0.055;
constexpr double kGamma = 2.4;
constexpr double kFullComponent = 65535.0;

double Linear(UInt16 component) {
    const double c = component / kFullComponent;
    return c <= kLinearBelow ? c / kLinearSlope : std::pow((c + kOffset) / (1.0 + kOffset), kGamma);
}

}  // namespace

bool WhiteTextReadsBetterOn(const RGBColor& colour) {
    const double luminance = kRed * Linear(colour.red) + kGreen * Linear(colour.green) + kBlue * Linear(colour.blue);
    const double againstWhite = (1.0 + kFlare) / (luminance + kFlare);
    const double againstBlack = (luminance + kFlare) / kFlare;
    // The ratios meet at a luminance of about 0.179, the square root of 1.05 * 0.05 less 0.05;
    // white wins below it.
    return againstWhite > againstBlack;
}
