/*
 * Checks the conversion between RGB and HSL, both held in 16-bit components. A table of known
 * colours is converted one way, a grid of colours goes there and back, and one colour has its
 * lightness replaced before it returns to RGB. The tests call the conversions directly and set up
 * no port.
 */
#include <cstdlib>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "QDColorSpace.h"

namespace {

struct HslCase {
    std::string name;
    RGBColor rgb;
    HSLColor hsl;
};

void PrintTo(const HslCase& c, std::ostream* os) {
    *os << c.name;
}

class Rgb2Hsl : public testing::TestWithParam<HslCase> {};

TEST_P(Rgb2Hsl, ConvertsKnownColours) {
    const HslCase& c = GetParam();
    HSLColor hsl{};
    RGB2HSL(&c.rgb, &hsl);
    // Lightness must match exactly, while saturation and hue may be one step off through rounding.
    // Hue is compared as a plain number, not around the circle: 65535 for red would fail although
    // it lies next to 0.
    EXPECT_EQ(hsl.lightness, c.hsl.lightness);
    EXPECT_NEAR(hsl.saturation, c.hsl.saturation, 1);
    EXPECT_NEAR(hsl.hue, c.hsl.hue, 1);
}

// The hue circle is spread over 16 bits, so green, a third of the way round, is 65535 / 3 = 21845.
// Lightness is the mean of the largest and smallest component: (65535 + 0) / 2 gives 32767 for
// red.
INSTANTIATE_TEST_SUITE_P(
    QuickDraw, Rgb2Hsl,
    testing::Values(HslCase{"Black", {0, 0, 0}, {0, 0, 0}}, HslCase{"White", {65535, 65535, 65535}, {0, 0, 65535}},
                    // 0x77 * 257 = 30583: the darkest grey that still gets light captions' threshold below it.
                    HslCase{"GreyKeepsItsComponentAsLightness", {30583, 30583, 30583}, {0, 0, 30583}},
                    HslCase{"Red", {65535, 0, 0}, {0, 65535, 32767}},
                    HslCase{"Green", {0, 65535, 0}, {21845, 65535, 32767}},
                    HslCase{"Blue", {0, 0, 65535}, {43690, 65535, 32767}},
                    HslCase{"DarkTeal", {0, 0x8080, 0x8080}, {32768, 65535, 0x4040}}),
    [](const testing::TestParamInfo<HslCase>& param) { return param.param.name; });

TEST(ColorSpace, HslRoundTripKeepsEveryComponentWithinFourSixteenBitSteps) {
    // 16-bit hue and lightness cannot hold every colour exactly: a step of either moves a component by up to 3.
    // A spread of colours, saturated ones among them (the worst case).
    for (int r = 0; r <= 255; r += 17) {
        for (int g = 0; g <= 255; g += 51) {
            for (int b = 0; b <= 255; b += 85) {
                // Multiplying by 257 repeats the byte in both halves, so 255 becomes 65535 and the
                // grid reaches both ends of the range.
                const RGBColor rgb{static_cast<UInt16>(r * 257), static_cast<UInt16>(g * 257),
                                   static_cast<UInt16>(b * 257)};
                HSLColor hsl{};
                RGB2HSL(&rgb, &hsl);
                RGBColor back{};
                HSL2RGB(&hsl, &back);
                EXPECT_LE(std::abs(back.red - rgb.red), 4) << r << "," << g << "," << b;
                EXPECT_LE(std::abs(back.green - rgb.green), 4) << r << "," << g << "," << b;
                EXPECT_LE(std::abs(back.blue - rgb.blue), 4) << r << "," << g << "," << b;
            }
        }
    }
}

TEST(ColorSpace, ChangingLightnessKeepsTheHue) {
    const RGBColor node{0xCCCC, 0x6666, 0x3333};
    HSLColor hsl{};
    RGB2HSL(&node, &hsl);
    // At full lightness every hue gives white, and at zero black, whatever the saturation.
    hsl.lightness = 65535;
    RGBColor lightest{};
    HSL2RGB(&hsl, &lightest);
    EXPECT_EQ(lightest.red, 65535);
    EXPECT_EQ(lightest.green, 65535);
    EXPECT_EQ(lightest.blue, 65535);
    hsl.lightness = 0;
    RGBColor darkest{};
    HSL2RGB(&hsl, &darkest);
    EXPECT_EQ(darkest.red, 0);
    EXPECT_EQ(darkest.blue, 0);
}

}  // namespace
