// Drawing under a clip: each shape drawn under a clip leaves, inside the clip, exactly the pixels the same shape
// drawn whole leaves there, and nothing outside it. Redraws of a small part of a window rely on this: they draw
// every shape again under a clip of the part.
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QImage>
#include <QRegion>

#include "QDTestPort.h"

using namespace qdtest;

namespace {

constexpr int kWidth = 48;
constexpr int kHeight = 40;

struct ShapeCase {
    std::string name;
    std::function<void()> draw;
};

void PrintTo(const ShapeCase& c, std::ostream* os) {
    *os << c.name;
}

// A scene to draw over in the current port, different at every pixel, so that modes reading the destination
// show their reading; then the colours the shapes are drawn in.
void PaintScene() {
    for (int v = 0; v < kHeight; ++v) {
        for (int h = 0; h < kWidth; ++h) {
            const RGBColor colour = Rgb8((h * 5) & 0xFF, (v * 7) & 0xFF, ((h + v) * 3) & 0xFF);
            RGBForeColor(&colour);
            const Rect pixel{static_cast<SInt16>(v), static_cast<SInt16>(h), static_cast<SInt16>(v + 1),
                             static_cast<SInt16>(h + 1)};
            PaintRect(&pixel);
        }
    }
    PenNormal();
    const RGBColor fore = Rgb8(200, 30, 60);
    const RGBColor back = Rgb8(20, 90, 240);
    RGBForeColor(&fore);
    RGBBackColor(&back);
}

void Line(int h0, int v0, int h1, int v1) {
    MoveTo(static_cast<SInt16>(h0), static_cast<SInt16>(v0));
    LineTo(static_cast<SInt16>(h1), static_cast<SInt16>(v1));
}

void Gray() {
    Pattern gray;
    PenPat(GetQDGlobalsGray(&gray));
}

// The clips: a rect inside the shapes, across their edges, at a corner, wholly outside, past the port's edge,
// one pixel, and a region of two rects (a clip that is not a rect takes the region path).
struct Clip {
    std::string name;
    std::vector<Rect> rects;
};

const std::vector<Clip>& Clips() {
    static const std::vector<Clip> clips = {
        {"inside", {{10, 10, 20, 30}}},
        {"acrossEdges", {{3, 0, 9, 48}}},
        {"corner", {{25, 30, 40, 48}}},
        {"outside", {{36, 0, 40, 4}}},
        {"pastThePort", {{-10, 40, 50, 60}}},
        {"onePixel", {{12, 12, 13, 13}}},
        {"twoRects", {{0, 0, 8, 8}, {20, 20, 34, 44}}},
    };
    return clips;
}

class ClippedDrawing : public testing::TestWithParam<ShapeCase> {};

TEST_P(ClippedDrawing, LeavesInsideEachClipThePixelsOfTheWholeDrawingAndNothingOutside) {
    TestPort whole(kWidth, kHeight);
    PaintScene();
    const QImage before = whole.image().copy();
    GetParam().draw();
    const QImage drawn = whole.image().copy();
    ASSERT_NE(drawn, before) << "the shape must show";
    for (const Clip& clip : Clips()) {
        TestPort part(kWidth, kHeight);
        PaintScene();
        RgnHandle region = NewRgn();
        RgnHandle piece = NewRgn();
        QRegion inside;
        for (const Rect& r : clip.rects) {
            RectRgn(piece, &r);
            UnionRgn(region, piece, region);
            inside += QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
        }
        SetClip(region);
        GetParam().draw();
        DisposeRgn(piece);
        DisposeRgn(region);
        int wrong = 0;
        for (int v = 0; v < kHeight; ++v) {
            for (int h = 0; h < kWidth; ++h) {
                const QRgb expected = inside.contains(QPoint(h, v)) ? drawn.pixel(h, v) : before.pixel(h, v);
                if (part.pixel(h, v) != (expected & 0xFFFFFFu)) ++wrong;
            }
        }
        EXPECT_EQ(wrong, 0) << "under the clip " << clip.name;
    }
}

INSTANTIATE_TEST_SUITE_P(
    QuickDraw, ClippedDrawing,
    testing::Values(ShapeCase{"HorizontalLine", [] { Line(2, 12, 45, 12); }},
                    ShapeCase{"VerticalLineDrawnUpward", [] { Line(15, 38, 15, 1); }},
                    ShapeCase{"ThickLines",
                              [] {
                                  PenSize(3, 2);
                                  Line(40, 5, 4, 5);
                                  Line(4, 5, 4, 33);
                              }},
                    ShapeCase{"DiagonalLine",
                              [] {
                                  PenSize(2, 2);
                                  Line(1, 2, 44, 37);
                              }},
                    ShapeCase{"GrayPatternLine",
                              [] {
                                  Gray();
                                  PenSize(3, 3);
                                  Line(1, 20, 46, 20);
                              }},
                    ShapeCase{"XorLines",
                              [] {
                                  PenMode(patXor);
                                  Line(0, 10, 47, 10);
                                  Line(10, 0, 10, 39);
                              }},
                    ShapeCase{"OrAndBicRects",
                              [] {
                                  Gray();
                                  PenMode(patOr);
                                  const Rect a{4, 4, 30, 30};
                                  PaintRect(&a);
                                  PenMode(patBic);
                                  const Rect b{14, 14, 38, 44};
                                  PaintRect(&b);
                              }},
                    ShapeCase{"EraseAndFill",
                              [] {
                                  const Rect a{2, 6, 36, 20};
                                  EraseRect(&a);
                                  Pattern gray;
                                  const Rect b{18, 16, 39, 47};
                                  FillRect(&b, GetQDGlobalsGray(&gray));
                              }},
                    ShapeCase{"FramedOval",
                              [] {
                                  PenSize(2, 2);
                                  const Rect r{3, 3, 37, 45};
                                  FrameOval(&r);
                              }}),
    [](const testing::TestParamInfo<ShapeCase>& param) { return param.param.name; });

// A pattern in each boolean mode over a varied scene: set bits and clear bits act as the mode's row says,
// whether the shape covers its whole box (a rect) or not (an oval).
struct PatternModeCase {
    std::string name;
    SInt16 mode;
    // What a set bit and a clear bit leave: 'f' fore colour, 'b' back colour, 'i' the inverse, 'k' the pixel kept.
    char setBit;
    char clearBit;
};

void PrintTo(const PatternModeCase& c, std::ostream* os) {
    *os << c.name;
}

class PatternModes : public testing::TestWithParam<PatternModeCase> {};

TEST_P(PatternModes, SetAndClearBitsActAsTheModeSays) {
    const PatternModeCase& c = GetParam();
    for (const bool oval : {false, true}) {
        TestPort port(kWidth, kHeight);
        PaintScene();
        const QImage before = port.image().copy();
        Pattern gray;
        PenPat(GetQDGlobalsGray(&gray));
        PenMode(c.mode);
        const Rect r{0, 0, kHeight, kWidth};
        if (oval) PaintOval(&r);
        else PaintRect(&r);
        const QRgb fore = qRgb(200, 30, 60) & 0xFFFFFFu;
        const QRgb back = qRgb(20, 90, 240) & 0xFFFFFFu;
        // The middle of the port, inside the oval too.
        for (int v = 14; v < 26; ++v) {
            for (int h = 16; h < 32; ++h) {
                const QRgb was = before.pixel(h, v) & 0xFFFFFFu;
                const char act = (gray.pat[v & 7] & (0x80u >> (h & 7))) != 0 ? c.setBit : c.clearBit;
                const QRgb expected = act == 'f' ? fore : act == 'b' ? back : act == 'i' ? (~was & 0xFFFFFFu) : was;
                ASSERT_EQ(port.pixel(h, v), expected) << h << "," << v << (oval ? " in the oval" : " in the rect");
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(QuickDraw, PatternModes,
                         testing::Values(PatternModeCase{"Copy", patCopy, 'f', 'b'},
                                         PatternModeCase{"Or", patOr, 'f', 'k'},
                                         PatternModeCase{"Xor", patXor, 'i', 'k'},
                                         PatternModeCase{"Bic", patBic, 'b', 'k'}),
                         [](const testing::TestParamInfo<PatternModeCase>& param) { return param.param.name; });

}  // namespace
