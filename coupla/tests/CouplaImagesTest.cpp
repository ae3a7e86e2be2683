// The application's pictures: found by name, unpacked once, served from one registry.
#include <gtest/gtest.h>

#include "CouplaImages.h"

namespace {

TEST(CouplaImages, CarryTheLogoOpaqueAndTheWarningIconWithAlpha) {
    const QImage logo = uic_findImage("coupla.png");
    EXPECT_EQ(logo.size(), QSize(128, 128));
    EXPECT_EQ(logo.depth(), 32);
    EXPECT_FALSE(logo.hasAlphaChannel());
    const QImage warn = uic_findImage("warn.png");
    EXPECT_EQ(warn.size(), QSize(40, 39));
    EXPECT_EQ(warn.depth(), 32);
    EXPECT_TRUE(warn.hasAlphaChannel());
    EXPECT_EQ(qAlpha(warn.pixel(0, 0)), 0);  // a corner outside the triangle is see-through
}

TEST(CouplaImages, UnknownAndEmptyNamesGiveNothing) {
    ASSERT_NE(couplaImageRegistry(), nullptr);
    for (const char* name : {"", "missing.png", "WARN.PNG", ":/coupla/warn.png"}) {
        EXPECT_TRUE(uic_findImage(name).isNull()) << name;
        EXPECT_TRUE(couplaImageRegistry()->data(name).isNull()) << name;
        EXPECT_TRUE(couplaPixmap(name).isNull()) << name;
    }
}

TEST(CouplaImages, AnImageAskedTwiceIsUnpackedOnce) {
    MimeSourceFactory_coupla registry;
    const QImage first = registry.data("warn.png");
    const QImage second = registry.data("warn.png");
    ASSERT_FALSE(first.isNull());
    // The same pixels, shared: the second answer was kept, not unpacked again as a direct look-up is.
    EXPECT_EQ(first.cacheKey(), second.cacheKey());
    EXPECT_NE(uic_findImage("warn.png").cacheKey(), uic_findImage("warn.png").cacheKey());
}

TEST(CouplaImages, TheRegistryIsMadeOnceAndRemovedOnce) {
    MimeSourceFactory_coupla* existing = couplaImageRegistry();
    ASSERT_NE(existing, nullptr);  // made before main
    qInitImages_coupla();
    EXPECT_EQ(couplaImageRegistry(), existing);

    qCleanupImages_coupla();
    EXPECT_EQ(couplaImageRegistry(), nullptr);
    EXPECT_TRUE(couplaPixmap("warn.png").isNull());
    qCleanupImages_coupla();
    EXPECT_EQ(couplaImageRegistry(), nullptr);

    qInitImages_coupla();
    ASSERT_NE(couplaImageRegistry(), nullptr);
    EXPECT_EQ(couplaPixmap("warn.png").size(), QSize(40, 39));
}

}  // namespace
