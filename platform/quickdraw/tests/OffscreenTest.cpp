/*
 * Exercises offscreen worlds: making and refusing them, switching the current one, and copying
 * pixels between them with CopyBits. A TestPort makes itself current when built and puts the
 * previous port back when destroyed, so the order of declarations decides which port the drawing
 * calls reach. Results are read back as pixels without alpha, or through QDError where the call
 * itself returns nothing.
 */
#include <gtest/gtest.h>

#include "MacErrors.h"
#include "QDTestPort.h"

using namespace qdtest;

namespace {

constexpr QRgb kWhite = 0xFFFFFFu;

TEST(Offscreen, AGWorldTakesTheLocalCoordinatesOfItsBounds) {
    EnsureGuiApplication();
    GWorldPtr world = nullptr;
    // A Rect lists top, left, bottom, right: this one is 40 wide and 30 high, with its corner away
    // from (0, 0) so that lost local coordinates would show.
    const Rect bounds{10, 20, 40, 60};
    ASSERT_EQ(NewGWorld(&world, 24, &bounds, nullptr, nullptr, 0), noErr);
    Rect portBounds;
    GetPortBounds(world, &portBounds);
    EXPECT_TRUE(EqualRect(&portBounds, &bounds));
    PixMapHandle pixels = GetGWorldPixMap(world);
    ASSERT_NE(pixels, nullptr);
    EXPECT_TRUE(LockPixels(pixels));
    // A depth of 24 was asked for; the pixels are held at 32.
    EXPECT_EQ(GetPixDepth(pixels), 32);
    EXPECT_TRUE(EqualRect(&(*pixels)->bounds, &bounds));
    UnlockPixels(pixels);
    DisposeGWorld(world);
    EXPECT_FALSE(IsValidPort(world));
}

TEST(Offscreen, NewGWorldRefusesEmptyBoundsAndNullResults) {
    // Starts as a non-null value, so the check for nullptr below proves that the failing call
    // writes its result.
    GWorldPtr world = reinterpret_cast<GWorldPtr>(1);
    const Rect empty{0, 0, 0, 10};
    EXPECT_EQ(NewGWorld(&world, 32, &empty, nullptr, nullptr, 0), paramErr);
    EXPECT_EQ(world, nullptr);
    const Rect fine{0, 0, 4, 4};
    EXPECT_EQ(NewGWorld(nullptr, 32, &fine, nullptr, nullptr, 0), paramErr);
}

TEST(Offscreen, SetGWorldMakesTheWorldCurrentAndGetGWorldAnswersIt) {
    TestPort outer(4, 4);
    TestPort inner(4, 4);
    CGrafPtr current = nullptr;
    GDHandle device = nullptr;
    GetGWorld(&current, &device);
    EXPECT_EQ(current, inner.world());
    EXPECT_EQ(device, GetMainDevice());
    SetGWorld(outer.world(), device);
    GetGWorld(&current, nullptr);
    EXPECT_EQ(current, outer.world());
    SetGWorld(inner.world(), device);
}

TEST(Offscreen, CopyBitsCopiesBetweenPortsAndScalesToTheDestinationRect) {
    TestPort destination(20, 20);
    // Declared last, so it is current and receives the red rect; the destination of the copy is
    // not the current port here.
    TestPort source(4, 4);
    const RGBColor red = Rgb8(255, 0, 0);
    RGBForeColor(&red);
    const Rect quarter{0, 0, 2, 2};
    PaintRect(&quarter);  // top-left quarter red, the rest white
    const Rect from{0, 0, 4, 4};
    const Rect to{4, 4, 12, 12};  // twice the size
    // Each source pixel becomes a 2 by 2 block from (4, 4) on: source columns 0 and 1 land on 4 to
    // 7, so (7, 7) is the last red pixel and (8, 8) the first white one.
    CopyBits(source.bits(), destination.bits(), &from, &to, srcCopy, nullptr);
    EXPECT_EQ(QDError(), noErr);
    EXPECT_EQ(destination.pixel(4, 4), Q(red));
    EXPECT_EQ(destination.pixel(7, 7), Q(red));
    EXPECT_EQ(destination.pixel(8, 8), kWhite);
    EXPECT_EQ(destination.pixel(3, 3), kWhite) << "outside the destination rect";
}

TEST(Offscreen, CopyBitsHonoursTheMaskRegionAndTheCurrentPortsClip) {
    TestPort source(10, 10);
    // Must come before the destination is built, while the source is still current, because fill
    // paints through the current port.
    source.fill(Rgb8(0, 0, 0));
    TestPort destination(10, 10);
    const Rect clip{0, 0, 10, 5};
    ClipRect(&clip);  // the destination is current: its clip applies
    RgnHandle mask = NewRgn();
    SetRectRgn(mask, 0, 0, 10, 10);
    const Rect all{0, 0, 10, 10};
    // Replaces the region set above. SetRectRgn takes left, top, right, bottom, so the mask is
    // rows 0 to 2, while the clip, a Rect, is columns 0 to 4; only where both overlap is anything
    // copied.
    SetRectRgn(mask, 0, 0, 10, 3);
    CopyBits(source.bits(), destination.bits(), &all, &all, srcCopy, mask);
    EXPECT_EQ(destination.pixel(2, 1), 0x000000u);
    EXPECT_EQ(destination.pixel(2, 4), kWhite) << "outside the mask";
    EXPECT_EQ(destination.pixel(7, 1), kWhite) << "outside the clip";
    DisposeRgn(mask);
}

TEST(Offscreen, CopyBitsWithABitMapOfNoPortReportsParamErr) {
    TestPort port(4, 4);
    BitMap stray{nullptr, 0, Rect{0, 0, 4, 4}};
    const Rect all{0, 0, 4, 4};
    CopyBits(&stray, port.bits(), &all, &all, srcCopy, nullptr);
    EXPECT_EQ(QDError(), paramErr);
    EXPECT_EQ(port.pixel(1, 1), kWhite);
}

}  // namespace
