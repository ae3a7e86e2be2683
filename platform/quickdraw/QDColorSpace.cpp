#include "QDColorSpace.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kFull = 65535.0;
constexpr double kSixths = 6.0;

SmallFract ToFract(double unit) {
    return static_cast<SmallFract>(std::lround(std::clamp(unit, 0.0, 1.0) * kFull));
}

// One component of an HSL colour: hue h in sixths of the circle, chroma c, and the offset m that lifts it.
double Component(double h, double c, double m) {
    h = std::fmod(h, kSixths);
    if (h < 0) h += kSixths;
    const double x = c * (1.0 - std::abs(std::fmod(h, 2.0) - 1.0));
    if (h < 1) return c + m;
    if (h < 2) return x + m;
    if (h < 4) return m;
    if (h < 5) return x + m;
    return c + m;
}

}  // namespace

void RGB2HSL(const RGBColor* rgb, HSLColor* hsl) {
    if (rgb == nullptr || hsl == nullptr) return;
    const int r = rgb->red;
    const int g = rgb->green;
    const int b = rgb->blue;
    const int max = std::max({r, g, b});
    const int min = std::min({r, g, b});
    // Integer mean, so that a grey keeps its component exactly.
    const int lightness = (max + min) / 2;
    const double chroma = (max - min) / kFull;
    double hue = 0;
    double saturation = 0;
    if (max != min) {
        const double l = lightness / kFull;
        saturation = chroma / (1.0 - std::abs(2.0 * l - 1.0));
        if (max == r) {
            hue = std::fmod((g - b) / kFull / chroma, kSixths);
        } else if (max == g) {
            hue = (b - r) / kFull / chroma + 2.0;
        } else {
            hue = (r - g) / kFull / chroma + 4.0;
        }
        if (hue < 0) hue += kSixths;
    }
    // A hue of a full turn is red again.
    const long turn = std::lround(hue / kSixths * kFull);
    hsl->hue = static_cast<SmallFract>(turn > static_cast<long>(kFull) ? 0 : turn);
    hsl->saturation = ToFract(saturation);
    hsl->lightness = static_cast<SmallFract>(lightness);
}

void HSL2RGB(const HSLColor* hsl, RGBColor* rgb) {
    if (rgb == nullptr || hsl == nullptr) return;
    const double l = hsl->lightness / kFull;
    const double s = hsl->saturation / kFull;
    const double c = (1.0 - std::abs(2.0 * l - 1.0)) * s;
    const double m = l - c / 2.0;
    const double h = hsl->hue / kFull * kSixths;
    rgb->red = ToFract(Component(h, c, m));
    // Green and blue follow red's profile a third and two thirds of a turn later.
    rgb->green = ToFract(Component(h - 2.0, c, m));
    rgb->blue = ToFract(Component(h - 4.0, c, m));
}
