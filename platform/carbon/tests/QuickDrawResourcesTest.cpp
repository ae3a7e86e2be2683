#include <gtest/gtest.h>

#include "QDPictures.h"
#include "Resources.h"
#include "TarnQuickDraw.h"
#include "TarnResources.h"

namespace {

constexpr ResType kPICT = 0x50494354;  // 'PICT'

// The program's artwork is registered once, in the Resource Manager's tables, and QuickDraw draws it from there.
TEST(ResourcesFeedQuickDraw, PicturesRegisteredAsResourcesAreDrawable) {
    TarnForgetResources();
    TarnQDSetResourceSource(TarnResourceBytes);
    ASSERT_TRUE(TarnRegisterResourceFile(kPICT, 128, ":/carbon-tests/pict128.png"));
    PicHandle picture = GetPicture(10128);  // the Japanese id falls back to the base artwork
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ((*picture)->picFrame.right - (*picture)->picFrame.left, 2);
    KillPicture(picture);
    EXPECT_EQ(GetPicture(129), nullptr);
    UInt32 size = 0;
    EXPECT_EQ(TarnResourceBytes(kPICT, 129, &size), nullptr);
    TarnQDSetResourceSource(nullptr);
    TarnForgetResources();
}

}  // namespace
