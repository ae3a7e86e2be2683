#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetrics>
#include <QImage>

#include <algorithm>
#include <string>

#include "QDTestPort.h"

using namespace qdtest;

namespace {

// "Node 12" as a Pascal string.
const unsigned char kNode12[] = "\x07Node 12";
const unsigned char kWide[] = "\x0EWWWWWWWWWWWWWW";

TEST(Text, StringWidthIsTheFontsMeasuredWidth) {
    TestPort port(10, 10);
    TextSize(12);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(12);
    font.setStyleStrategy(QFont::NoAntialias);
    font.setKerning(false);
    EXPECT_EQ(StringWidth(kNode12), QFontMetrics(font).horizontalAdvance(QStringLiteral("Node 12")));
    EXPECT_EQ(TextWidth(kNode12, 1, 4), QFontMetrics(font).horizontalAdvance(QStringLiteral("Node")));
    EXPECT_GT(StringWidth(kWide), StringWidth(kNode12));
    const SInt16 plain = StringWidth(kWide);
    TextFace(bold);
    EXPECT_GT(StringWidth(kWide), plain) << "bold text is wider";
    TextFace(normal);
    TextSize(24);
    EXPECT_GT(StringWidth(kWide), plain);
}

TEST(Text, FontInfoComesFromTheFontsMetrics) {
    TestPort port(10, 10);
    TextSize(12);
    FontInfo small;
    GetFontInfo(&small);
    EXPECT_GT(small.ascent, 0);
    EXPECT_GT(small.descent, 0);
    EXPECT_GE(small.leading, 0);
    TextSize(0);
    FontInfo defaults;
    GetFontInfo(&defaults);
    EXPECT_EQ(defaults.ascent, small.ascent) << "size 0 is the 12-pixel default";
    TextSize(30);
    FontInfo large;
    GetFontInfo(&large);
    EXPECT_GT(large.ascent, small.ascent);
}

TEST(Text, DrawStringDrawsAboveTheBaselineAndMovesThePen) {
    TestPort port(120, 30);
    TextSize(12);
    const RGBColor ink = Rgb8(0, 0, 200);
    RGBForeColor(&ink);
    MoveTo(5, 20);
    DrawString(kNode12);
    Point pen;
    GetPen(&pen);
    EXPECT_EQ(pen.h, 5 + StringWidth(kNode12));
    EXPECT_EQ(pen.v, 20);
    FontInfo info;
    GetFontInfo(&info);
    int inked = 0;
    for (int v = 0; v < 30; ++v) {
        for (int h = 0; h < 120; ++h) {
            const QRgb p = port.pixel(h, v);
            if (p == 0xFFFFFFu) continue;
            EXPECT_EQ(p, Q(ink)) << "srcOr text draws only the fore colour, at " << h << "," << v;
            EXPECT_GE(h, 5);
            EXPECT_GE(v, 20 - info.ascent);
            EXPECT_LT(v, 20 + info.descent);
            ++inked;
        }
    }
    EXPECT_GT(inked, 20);
}

TEST(Text, CopyModeTextFillsItsBoxWithTheBackColour) {
    TestPort port(120, 30);
    const RGBColor back = Rgb8(250, 250, 0);
    RGBBackColor(&back);
    TextMode(srcCopy);
    MoveTo(5, 20);
    DrawString(kNode12);
    FontInfo info;
    GetFontInfo(&info);
    // The box's top row lies above the capitals; the space after "Node" has no ink.
    EXPECT_EQ(port.pixel(8, 20 - info.ascent), Q(back));
    EXPECT_EQ(port.pixel(5 + TextWidth(kNode12, 1, 5) - 1, 18), Q(back));
    EXPECT_EQ(port.pixel(3, 19), 0xFFFFFFu) << "left of the text";
    EXPECT_EQ(port.pixel(8, 20 + info.descent), 0xFFFFFFu) << "below the box";
}

// The ink a UTF-8 text leaves in a white port, drawn on the baseline at (5, 24).
QImage Drawn(const std::string& utf8) {
    TestPort port(200, 40);
    TextSize(12);
    MoveTo(5, 24);
    TarnDrawTextUTF8(utf8.data(), utf8.size());
    return port.image().copy();
}

// "Ре́жисер", Cyrillic with a combining acute (U+0301) on its "е", for which the font has no glyph of its own: the
// acute is drawn, over the "е" (within its columns, between the top of the text's box and the top of the letter),
// and nothing else of the word moves.
TEST(Text, ACombiningMarkStandsOnItsLetter) {
    const std::string letterAndMark = "\xD0\xB5\xCC\x81";  // "е́"
    const std::string before = "\xD0\xA0";                 // "Р"
    const std::string after = "\xD0\xB6\xD0\xB8\xD1\x81\xD0\xB5\xD1\x80";
    const QImage marked = Drawn(before + letterAndMark + after);
    const QImage plain = Drawn(before + "\xD0\xB5" + after);
    TestPort measuring(10, 10);
    TextSize(12);
    FontInfo info;
    GetFontInfo(&info);
    const int left = 5 + TarnTextWidthUTF8(before.data(), before.size());
    const std::string through = before + "\xD0\xB5";
    const int right = 5 + TarnTextWidthUTF8(through.data(), through.size());
    EXPECT_EQ(TarnTextWidthUTF8((before + letterAndMark + after).data(), (before + letterAndMark + after).size()),
              TarnTextWidthUTF8((before + "\xD0\xB5" + after).data(), (before + "\xD0\xB5" + after).size()))
        << "the mark takes no room of its own";
    // The small letter's top: the highest ink of the plain "е".
    int letterTop = 24;
    for (int v = 0; v < plain.height(); ++v) {
        for (int h = left; h < right; ++h) {
            if (plain.pixel(h, v) != plain.pixel(0, 0)) letterTop = std::min(letterTop, v);
        }
    }
    int markPixels = 0;
    for (int v = 0; v < marked.height(); ++v) {
        for (int h = 0; h < marked.width(); ++h) {
            if (marked.pixel(h, v) == plain.pixel(h, v)) continue;
            ++markPixels;
            EXPECT_GE(h, left) << "the mark reaches left of its letter at " << h << "," << v;
            EXPECT_LT(h, right) << "the mark reaches right of its letter at " << h << "," << v;
            EXPECT_GE(v, 24 - info.ascent) << "the mark stands above the text's box at " << h << "," << v;
            EXPECT_LT(v, letterTop) << "the mark is not above its letter at " << h << "," << v;
        }
    }
    EXPECT_GT(markPixels, 0) << "no acute was drawn";
}

// A name between U+2068 FIRST STRONG ISOLATE and U+2069 POP DIRECTIONAL ISOLATE keeps its own direction inside the
// line: a Hebrew name with marks in it (its first strong letter Hebrew) reads right to left as a unit, its "!!" on
// its own left, and the line around it runs left to right, the isolates drawing nothing and taking no room: as the
// same characters in that order after a left-to-right mark (U+200E) are drawn. Without them the line takes its
// direction from the name and runs right to left, the word after the name on its left.
TEST(Text, AnIsolatedNameKeepsItsOwnDirectionInTheLine) {
    const std::string alef = "\xD7\x90";                                          // "א"
    const std::string isolated = "\xE2\x81\xA8" + alef + "!!\xE2\x81\xA9";  // FSI "א!!" PDI
    const std::string text = isolated + " keeps";
    const std::string leftToRight = "\xE2\x80\x8E!!" + alef + " keeps";       // LRM "!!א keeps"
    const QImage line = Drawn(text);
    EXPECT_TRUE(line == Drawn(leftToRight)) << "the name is not a right-to-left unit in a left-to-right line";
    EXPECT_FALSE(line == Drawn(alef + "!! keeps")) << "the isolates changed nothing";
    EXPECT_EQ(TarnTextWidthUTF8(text.data(), text.size()), TarnTextWidthUTF8(leftToRight.data(), leftToRight.size()))
        << "the isolates take room";
}

TEST(Text, RomanTextIsSingleByte) {
    char text[] = "a\x8A";
    EXPECT_EQ(CharacterByteType(text, 0, smRoman), smSingleByte);
    EXPECT_EQ(CharacterByteType(text, 1, smRoman), smSingleByte);
}

}  // namespace
