// The fill, bevel and border attachments drawn into a window's port, and the animated cursor on virtual ticks.
#include <QImage>
#include <QPainter>

#include "CAnimationCursor.h"
#include "CDrawingAttachments.h"
#include "LException.h"
#include "LStream.h"
#include "PPTestSupport.h"
#include "PlatformClock.h"
#include "QDColorSpace.h"
#include "QDPorts.h"
#include "TarnQuickDraw.h"
#include "TarnQuickDrawQt.h"
#include "TarnResources.h"
#include "WidgetTestSupport.h"

namespace {

using widgettest::DifferingPixels;
using widgettest::Pixel;
using widgettest::Render;

unsigned Rgb(const RGBColor& c) {
    return static_cast<unsigned>(((c.red >> 8) << 16) | ((c.green >> 8) << 8) | (c.blue >> 8));
}

// The colour of c with its lightness replaced.
unsigned WithLightness(const RGBColor& c, SmallFract lightness) {
    HSLColor hsl;
    RGB2HSL(&c, &hsl);
    hsl.lightness = lightness;
    RGBColor out;
    HSL2RGB(&hsl, &out);
    return Rgb(out);
}

class AttachmentsTest : public pptest::WindowTest {
protected:
    // A 40 x 30 pane at (20, 20) with the attachment.
    LPane* Host(LAttachment* attachment) {
        auto* pane = new LPane(In(1, 20, 20, 40, 30));
        pane->AddAttachment(attachment);
        return pane;
    }
};

TEST_F(AttachmentsTest, PaintWithoutPenStateUsesTheNormalPen) {
    const RGBColor colour = {0x4000, 0x8000, 0xC000};
    CPaintAttachment paint(nullptr, &colour, nullptr);
    const PenState& pen = paint.GetPenState();
    EXPECT_EQ(pen.pnSize.h, 1);
    EXPECT_EQ(pen.pnSize.v, 1);
    EXPECT_EQ(pen.pnMode, patCopy);
    Pattern black;
    GetQDGlobalsBlack(&black);
    for (int row = 0; row < 8; ++row) {
        EXPECT_EQ(pen.pnPat.pat[row], black.pat[row]);
        EXPECT_EQ(paint.GetPenPattern().pat[row], black.pat[row]);
    }
    EXPECT_EQ(paint.GetMessage(), msg_DrawOrPrint);
}

TEST_F(AttachmentsTest, ShadowFillIsInsetByThePenSize) {
    PenState pen{};
    pen.pnSize = {1, 2};  // one high, two wide
    pen.pnMode = patCopy;
    GetQDGlobalsBlack(&pen.pnPat);
    const RGBColor grey = {0x8080, 0x8080, 0x8080};
    Host(new CShadowAttachment(&pen, &grey, nullptr));
    const QImage port = Render(window);
    // The frame is (20, 20) to (60, 50): the fill covers h 22..57 and v 21..48.
    EXPECT_EQ(Pixel(port, 21, 30), 0xFFFFFFu);
    EXPECT_EQ(Pixel(port, 22, 30), 0x808080u);
    EXPECT_EQ(Pixel(port, 57, 30), 0x808080u);
    EXPECT_EQ(Pixel(port, 58, 30), 0xFFFFFFu);
    EXPECT_EQ(Pixel(port, 30, 20), 0xFFFFFFu);
    EXPECT_EQ(Pixel(port, 30, 21), 0x808080u);
    EXPECT_EQ(Pixel(port, 30, 48), 0x808080u);
    EXPECT_EQ(Pixel(port, 30, 49), 0xFFFFFFu);
}

// The left and top edges are 8192 lighter than the fill, the bottom and right ones 8192 darker; a clamped edge
// is at the end of the range instead (65535 light, 0 dark).
struct BevelCase {
    const char* name;
    RGBColor fill;
    bool lightClamped;
    bool darkClamped;
};

class BevelTest : public AttachmentsTest, public ::testing::WithParamInterface<BevelCase> {};

TEST_P(BevelTest, EdgesAreLighterAndDarkerWithinRange) {
    const BevelCase& c = GetParam();
    Host(new CPaintAttachment(nullptr, &c.fill, nullptr));
    const QImage port = Render(window);
    HSLColor hsl;
    RGB2HSL(&c.fill, &hsl);
    const auto light = static_cast<SmallFract>(c.lightClamped ? 65535 : hsl.lightness + 8192);
    const auto dark = static_cast<SmallFract>(c.darkClamped ? 0 : hsl.lightness - 8192);
    // R is the frame inset by the pen: (21, 21) to (59, 49).
    EXPECT_EQ(Pixel(port, 30, 30), Rgb(c.fill));
    EXPECT_EQ(Pixel(port, 21, 35), WithLightness(c.fill, light));  // left
    EXPECT_EQ(Pixel(port, 40, 21), WithLightness(c.fill, light));  // top
    EXPECT_EQ(Pixel(port, 40, 49), WithLightness(c.fill, dark));   // bottom
    EXPECT_EQ(Pixel(port, 59, 35), WithLightness(c.fill, dark));   // right
    EXPECT_EQ(DifferingPixels(port, QRect(16, 16, 48, 38), (std::string("bevel_") + c.name).c_str(), 0), 0);
}

INSTANTIATE_TEST_SUITE_P(Colours, BevelTest,
                         ::testing::Values(BevelCase{"Middle", {0x2000, 0x6000, 0xA000}, false, false},
                                           BevelCase{"VeryLight", {0xF000, 0xF400, 0xF800}, true, false},
                                           BevelCase{"VeryDark", {0x0800, 0x1000, 0x1800}, false, true}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(AttachmentsTest, SunkenBorderLiesOutsideThePane) {
    Host(new C3DEnclAttachment(true));
    const QImage port = Render(window);
    // R = frame + 2: (18, 18) to (62, 52). Ramp colour 9 top-left, white bottom-right, black just outside.
    EXPECT_EQ(Pixel(port, 30, 18), 0x666666u);
    EXPECT_EQ(Pixel(port, 18, 30), 0x666666u);
    EXPECT_EQ(Pixel(port, 61, 30), 0xFFFFFFu);
    EXPECT_EQ(Pixel(port, 19, 30), 0x000000u);
    EXPECT_EQ(Pixel(port, 30, 50), 0x000000u);
    EXPECT_EQ(Pixel(port, 30, 30), 0xFFFFFFu);  // the pane itself is left alone
}

// The layout data of a paint attachment: message, execute host, pen size (v, h), mode, pattern index, colours.
void PaintData(LDataStream& data, SInt16 patternIndex) {
    data << SInt32{0} << UInt8{1} << SInt16{3} << SInt16{2} << SInt16{patOr} << patternIndex;
    data << UInt16{0x1111} << UInt16{0x2222} << UInt16{0x3333} << UInt16{0x4444} << UInt16{0x5555} << UInt16{0x6666};
    data.SetMarker(0, streamFrom_Start);
}

TEST_F(AttachmentsTest, LayoutDataChoosesPenAndPattern) {
    struct Case {
        SInt16 index;
        Pattern* (*expected)(Pattern*);
    };
    const Case cases[] = {{0, &GetQDGlobalsDarkGray}, {1, &GetQDGlobalsLightGray}, {2, &GetQDGlobalsGray},
                          {3, &GetQDGlobalsBlack},    {4, &GetQDGlobalsWhite},     {9, &GetQDGlobalsBlack}};
    LAttachable::SetDefaultAttachable(nullptr);
    for (const Case& c : cases) {
        LDataStream data;
        PaintData(data, c.index);
        CPaintAttachment paint(&data);
        EXPECT_EQ(paint.GetMessage(), msg_DrawOrPrint);
        EXPECT_EQ(paint.GetPenState().pnSize.v, 3);
        EXPECT_EQ(paint.GetPenState().pnSize.h, 2);
        EXPECT_EQ(paint.GetPenState().pnMode, patOr);
        Pattern expected;
        c.expected(&expected);
        for (int row = 0; row < 8; ++row) {
            EXPECT_EQ(paint.GetPenPattern().pat[row], expected.pat[row]) << "index " << c.index;
        }
    }
}

// Cursors and their 'acur' list (a cycle is 30 ticks; 32 is safely more): frames 128 and 129.
class AnimationCursorTest : public pptest::PPTest {
protected:
    void SetUp() override {
        PPTest::SetUp();
        QImage image(16, 16, QImage::Format_ARGB32);
        image.fill(Qt::black);
        TarnQDRegisterCursorImage(128, image, Point{0, 0});
        TarnQDRegisterCursorImage(129, image, Point{1, 1});
        const unsigned char acur[] = {0, 2, 0, 0, 0, 128, 0, 0, 0, 129, 0, 0};
        TarnRegisterResource(FOUR_CHAR_CODE("acur"), 300, acur, sizeof acur);
        const unsigned char broken[] = {0, 1, 0, 0, 0, 77, 0, 0};
        TarnRegisterResource(FOUR_CHAR_CODE("acur"), 301, broken, sizeof broken);
        InitCursor();
    }
    void TearDown() override {
        TarnForgetResources();
        TarnQDForgetResources();
        PPTest::TearDown();
    }
    static void AdvanceTicks(int ticks) { platform::Clock::advanceUs(static_cast<std::uint64_t>(ticks) * 1000000 / 60); }
    platform::VirtualTimeScope virtualTime;
};

TEST_F(AnimationCursorTest, RotateChangesFrameOncePerCycle) {
    CAnimationCursor cursor(300, 0);
    ASSERT_EQ(cursor.GetFrameCount(), 2);
    EXPECT_EQ(cursor.GetCursorHandle(3), nullptr);
    cursor.Rotate();  // within the first cycle
    EXPECT_EQ(cursor.GetFrameIndex(), 0);
    EXPECT_EQ(TarnQDCurrentCursorID(), 0);
    AdvanceTicks(31 + 1);
    cursor.Rotate();
    cursor.Rotate();  // twice within one cycle: one change
    EXPECT_EQ(cursor.GetFrameIndex(), 1);
    AdvanceTicks(31 + 1);
    cursor.Rotate();
    EXPECT_EQ(cursor.GetFrameIndex(), 2);
    AdvanceTicks(31 + 1);
    cursor.Rotate();
    EXPECT_EQ(cursor.GetFrameIndex(), 1);  // round again
    // The cursor-adjustment message rotates and keeps the host from setting its own cursor.
    AdvanceTicks(31 + 1);
    EXPECT_FALSE(cursor.Execute(msg_AdjustCursor, nullptr));
    EXPECT_EQ(cursor.GetFrameIndex(), 2);
    EXPECT_TRUE(cursor.Execute(msg_Click, nullptr));
}

TEST_F(AnimationCursorTest, SpinMovesOneFrameEitherWay) {
    CAnimationCursor cursor(300, 0);
    cursor.Spin(false);
    EXPECT_EQ(cursor.GetFrameIndex(), 1);
    cursor.Spin(true);
    EXPECT_EQ(cursor.GetFrameIndex(), 2);  // below 2 wraps to the last
    cursor.Spin(false);
    EXPECT_EQ(cursor.GetFrameIndex(), 1);
    cursor.SetResID(300, false);  // kept cursors: the resources themselves
    EXPECT_EQ(cursor.GetFrameIndex(), 0);
    cursor.Spin(false);
    EXPECT_EQ(TarnQDCurrentCursorID(), 128);
}

TEST_F(AnimationCursorTest, WithoutFramesNothingChanges) {
    CAnimationCursor cursor(0, 0);
    AdvanceTicks(100);
    cursor.Rotate();
    cursor.Spin(false);
    cursor.Spin(true);
    EXPECT_EQ(cursor.GetFrameIndex(), 0);
    EXPECT_EQ(TarnQDCurrentThemeCursor(), static_cast<SInt32>(kThemeArrowCursor));
}

TEST_F(AnimationCursorTest, MissingListOrFrameRaisesResourceNotFound) {
    for (ResIDT id : {ResIDT{302}, ResIDT{301}}) {
        try {
            CAnimationCursor cursor(id, 0);
            ADD_FAILURE() << "no error for " << id;
        } catch (const LException& e) {
            EXPECT_EQ(e.GetErrorCode(), -192) << id;
        }
    }
}

}  // namespace
