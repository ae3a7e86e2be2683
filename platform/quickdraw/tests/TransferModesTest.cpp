/*
 * Tests how drawing and CopyBits combine source and destination colours in the pattern, boolean,
 * arithmetic, transparent and highlight modes. The newest TestPort is the current one, so where a
 * port is constructed decides which one later colour, pen and paint calls affect. Several tests
 * keep a copy of the image from before the operation and work out the expected pixels from it. A
 * table of colour cases at the end runs CopyBits through one mode at a time.
 */
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include <QImage>

#include "QDTestPort.h"

using namespace qdtest;

namespace {

// A picture-like scene: colour stripes, so that every channel has different values to act on.
void PaintStripes(TestPort& port, int width, int height) {
    const RGBColor stripes[] = {Rgb8(200, 40, 90), Rgb8(10, 250, 128), Rgb8(255, 255, 255), Rgb8(90, 90, 0)};
    // Paints into the current port, so the caller must have made its port current. The edges come
    // from i * width / 4, which gives stripes 10 wide at width 40, and the fore colour is left at
    // the last stripe's.
    for (int i = 0; i < 4; ++i) {
        RGBForeColor(&stripes[i]);
        const Rect r{0, static_cast<SInt16>(i * width / 4), static_cast<SInt16>(height),
                     static_cast<SInt16>((i + 1) * width / 4)};
        PaintRect(&r);
    }
    (void)port;
}

TEST(TransferModes, PatXorFrameDrawnTwiceRestoresTheImageByteForByte) {
    TestPort port(40, 30);
    PaintStripes(port, 40, 30);
    // A deep copy, so the drawing that follows cannot change it.
    const QImage before = port.image().copy();
    const RGBColor nodeColour = Rgb8(120, 30, 200);
    RGBForeColor(&nodeColour);
    PenSize(2, 2);
    PenMode(patXor);
    const Rect zone{5, 3, 25, 37};
    FrameRect(&zone);
    EXPECT_NE(port.image(), before) << "the first outline must show";
    // (3, 5) is the frame's top left corner. The expected value is the plain complement, so the
    // fore colour set above plays no part.
    EXPECT_EQ(port.pixel(3, 5), (~before.pixel(3, 5)) & 0xFFFFFFu) << "XOR inverts under the pen";
    // (5, 7) is the first pixel of the hole: 3 + 2 across and 5 + 2 down.
    EXPECT_EQ(port.pixel(5, 7), before.pixel(5, 7) & 0xFFFFFFu) << "the inside of a 2-pixel frame stays";
    FrameRect(&zone);
    EXPECT_EQ(port.image(), before);
}

TEST(TransferModes, SourceModeForThePenActsAsItsPatternMode) {
    TestPort port(10, 10);
    PenMode(srcXor);
    const Rect r{2, 2, 6, 6};
    PaintRect(&r);
    // Black in xor mode inverts the white port to black, and the second pass brings the white
    // back.
    EXPECT_EQ(port.pixel(3, 3), 0x000000u);
    PaintRect(&r);
    EXPECT_EQ(port.pixel(3, 3), 0xFFFFFFu);
}

TEST(TransferModes, AdMinKeepsTheSmallerComponentOfEachChannel) {
    TestPort port(40, 10);
    PaintStripes(port, 40, 10);
    const QImage before = port.image().copy();
    // Each 16-bit component repeats its byte, so it reduces to exactly 0x83, 0x94 and 0x9C in 8
    // bits.
    const RGBColor dim{0x8383, 0x9494, 0x9C9C};
    RGBForeColor(&dim);
    PenMode(adMin);
    const Rect all{0, 0, 10, 40};
    PaintRect(&all);
    // One probe falls in each 10-pixel stripe. The first stripe, 200, 40, 90, must become 131, 40,
    // 90: only its red is above the limit.
    for (int h : {2, 12, 22, 32}) {
        const QRgb was = before.pixel(h, 5);
        const QRgb now = port.pixel(h, 5);
        EXPECT_EQ(qRed(now), std::min(qRed(was), 0x83)) << "at " << h;
        EXPECT_EQ(qGreen(now), std::min(qGreen(was), 0x94)) << "at " << h;
        EXPECT_EQ(qBlue(now), std::min(qBlue(was), 0x9C)) << "at " << h;
    }
}

TEST(TransferModes, TransparentCopyLeavesTheDestinationWhereTheSourceHasTheKeyColour) {
    TestPort destination(20, 10);
    PaintStripes(destination, 20, 10);
    const QImage before = destination.image().copy();
    const RGBColor key{0xFFFF, 0x0000, 0x0000};
    const RGBColor ink = Rgb8(0, 0, 160);
    {
        // This becomes the current port, so the ink colour and the plug below go into the source
        // and not the destination.
        TestPort source(20, 10);
        source.fill(key);
        RGBForeColor(&ink);
        const Rect plug{2, 6, 8, 14};
        PaintRect(&plug);
        // Transparent mode takes its key from the current port's back colour, so the destination
        // is made current before that colour is set.
        SetGWorld(destination.world(), nullptr);
        RGBBackColor(&key);
        const Rect all{0, 0, 10, 20};
        CopyBits(source.bits(), destination.bits(), &all, &all, transparent, nullptr);
    }
    for (int v = 0; v < 10; ++v) {
        for (int h = 0; h < 20; ++h) {
            const bool plugPixel = h >= 6 && h < 14 && v >= 2 && v < 8;
            EXPECT_EQ(destination.pixel(h, v), plugPixel ? Q(ink) : before.pixel(h, v) & 0xFFFFFFu)
                << "at " << h << "," << v;
        }
    }
}

TEST(TransferModes, SrcBicClearsWhereTheSourceIsBlackAndSrcOrDrawsItsDarkPixels) {
    TestPort destination(12, 4);
    const RGBColor fill = Rgb8(30, 140, 220);
    destination.fill(fill);
    TestPort mask(12, 4);
    const Rect left{0, 0, 4, 6};
    // Relies on the new port's black fore colour and white background.
    PaintRect(&left);  // black on the left, white on the right
    const Rect all{0, 0, 4, 12};
    CopyBits(mask.bits(), destination.bits(), &all, &all, srcBic, nullptr);
    EXPECT_EQ(destination.pixel(1, 1), 0xFFFFFFu) << "black source clears to white";
    EXPECT_EQ(destination.pixel(9, 1), Q(fill)) << "white source leaves the destination";

    // The left half was just cleared to white, so black there can only come from this copy.
    CopyBits(mask.bits(), destination.bits(), &all, &all, srcOr, nullptr);
    EXPECT_EQ(destination.pixel(1, 1), 0x000000u) << "black source draws black";
    EXPECT_EQ(destination.pixel(9, 1), Q(fill)) << "white source leaves the destination";
}

TEST(TransferModes, BlendMixesByTheCurrentPortsOpColor) {
    TestPort destination(4, 4);
    TestPort source(4, 4);
    source.fill(Rgb8(0, 0, 0));
    // As a window cross-fades two offscreen worlds: the window's port is current while it copies.
    TestPort window(4, 4);
    const RGBColor quarter{0x4040, 0x8080, 0xFFFF};
    // The weights go into the window's port, the last one made; neither port being copied has
    // them.
    OpColor(&quarter);
    const Rect all{0, 0, 4, 4};
    CopyBits(source.bits(), destination.bits(), &all, &all, blend, nullptr);
    // White destination, black source: each channel keeps (1 - weight) of white.
    EXPECT_EQ(destination.pixel(1, 1), qRgb(255 - 0x40, 255 - 0x80, 0) & 0xFFFFFFu);
}

TEST(TransferModes, PatternSetBitsTakeTheForeColourAndClearBitsTheBackColour) {
    TestPort port(8, 2);
    const RGBColor fore = Rgb8(200, 0, 0);
    const RGBColor back = Rgb8(0, 0, 200);
    RGBForeColor(&fore);
    RGBBackColor(&back);
    Pattern gray;
    PenPat(GetQDGlobalsGray(&gray));
    const Rect r{0, 0, 2, 8};
    PaintRect(&r);
    // The four probes form a 2 x 2 corner of the gray pattern, whose bits alternate both across
    // and down.
    EXPECT_EQ(port.pixel(0, 0), Q(fore));
    EXPECT_EQ(port.pixel(1, 0), Q(back));
    EXPECT_EQ(port.pixel(0, 1), Q(back));
    EXPECT_EQ(port.pixel(1, 1), Q(fore));
}

TEST(TransferModes, HighlightModeSwapsBackAndHighlightColoursOnceThenEnds) {
    TestPort port(10, 4);
    const RGBColor other = Rgb8(10, 200, 10);
    RGBForeColor(&other);
    const Rect right{0, 5, 4, 10};
    // The right half gets a colour that is neither back nor highlight, while the left half keeps
    // the white background.
    PaintRect(&right);
    RGBColor highlight;
    LMGetHiliteRGB(&highlight);
    RgnHandle region = NewRgn();
    const Rect all{0, 0, 4, 10};
    RectRgn(region, &all);

    // A cleared bit turns highlighting on for the next inversion; the mask keeps the other bits of
    // the byte as they were.
    LMSetHiliteMode(static_cast<UInt8>(LMGetHiliteMode() & ~(1u << hiliteBit)));
    InvertRgn(region);
    EXPECT_EQ(port.pixel(1, 1), Q(highlight)) << "back colour becomes the highlight colour";
    EXPECT_EQ(port.pixel(7, 1), Q(other)) << "other colours stay";
    EXPECT_NE(LMGetHiliteMode() & (1u << hiliteBit), 0u) << "the mode ends with the drawing";

    InvertRgn(region);  // plain inversion now
    // The pixel held the highlight colour, so plain inversion gives its complement and not the
    // white it began with.
    EXPECT_EQ(port.pixel(1, 1), (~Q(highlight)) & 0xFFFFFFu);
    DisposeRgn(region);
}

}  // namespace

namespace {

// CopyBits in the boolean modes with a colour source: black and white sources act as QuickDraw's bits, other
// colours on the inverted bits of each component.
struct CopyCase {
    std::string name;
    SInt16 mode;
    // The three colours are 0xRRGGBB with no alpha, so they compare directly with port pixels.
    QRgb source;
    QRgb destination;
    QRgb expected;
};

void PrintTo(const CopyCase& c, std::ostream* os) {
    *os << c.name;
}

class CopyModes : public testing::TestWithParam<CopyCase> {};

RGBColor FromQ(QRgb rgb) {
    // qRed and its companions read one byte each, so an alpha byte would be ignored.
    return Rgb8(qRed(rgb), qGreen(rgb), qBlue(rgb));
}

TEST_P(CopyModes, CombineSourceAndDestination) {
    const CopyCase& c = GetParam();
    // Both ports are filled with a single colour, so any one pixel shows the result.
    TestPort destination(2, 2);
    destination.fill(FromQ(c.destination));
    TestPort source(2, 2);
    source.fill(FromQ(c.source));
    const Rect all{0, 0, 2, 2};
    CopyBits(source.bits(), destination.bits(), &all, &all, c.mode, nullptr);
    EXPECT_EQ(destination.pixel(1, 1), c.expected);
}

// The colour results can be worked out by byte. Or gives 0x0F and 0x3C the value 0x0C, the bits
// set in both. Xor under black turns 0xAB into its complement 0x54. AdMin compares channels
// separately, so 0x80FF10 with 0x40A0C0 takes 0x40 and 0xA0 from the destination and 0x10 from the
// source.
INSTANTIATE_TEST_SUITE_P(
    QuickDraw, CopyModes,
    testing::Values(CopyCase{"CopyTakesTheSource", srcCopy, 0x123456, 0xABCDEF, 0x123456},
                    CopyCase{"OrDrawsBlack", srcOr, 0x000000, 0xABCDEF, 0x000000},
                    CopyCase{"OrLeavesUnderWhite", srcOr, 0xFFFFFF, 0xABCDEF, 0xABCDEF},
                    CopyCase{"OrAndsColours", srcOr, 0x0F0F0F, 0x3C3C3C, 0x0C0C0C},
                    CopyCase{"XorInvertsUnderBlack", srcXor, 0x000000, 0xABCDEF, 0x543210},
                    CopyCase{"XorLeavesUnderWhite", srcXor, 0xFFFFFF, 0xABCDEF, 0xABCDEF},
                    CopyCase{"BicClearsUnderBlack", srcBic, 0x000000, 0xABCDEF, 0xFFFFFF},
                    CopyCase{"BicLeavesUnderWhite", srcBic, 0xFFFFFF, 0xABCDEF, 0xABCDEF},
                    CopyCase{"PatternModesCopyAsSourceModes", patXor, 0x000000, 0xABCDEF, 0x543210},
                    CopyCase{"AdMinPerComponent", adMin, 0x80FF10, 0x40A0C0, 0x40A010}),
    [](const testing::TestParamInfo<CopyCase>& param) { return param.param.name; });

}  // namespace
