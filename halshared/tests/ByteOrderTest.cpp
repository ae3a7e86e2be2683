#include "ByteOrder.h"

#include <gtest/gtest.h>

// The devices' registers are big-endian; these checks hold on the little-endian hosts the project builds for.
static_assert(std::endian::native == std::endian::little);

TEST(ByteOrder, ReverseUIntReversesTheFourBytes) {
    EXPECT_EQ(ReverseUInt(UInt32{0x11223344}), 0x44332211u);
    EXPECT_EQ(ReverseUInt(UInt32{0xFF000000}), 0x000000FFu);
    EXPECT_EQ(ReverseUInt(ReverseUInt(UInt32{0xDEADBEEF})), 0xDEADBEEFu);
}

TEST(ByteOrder, ShortFormsSwapTwoBytesAndTheSignedOneReadsSigned) {
    EXPECT_EQ(ReverseUInt(UInt16{0x1234}), 0x3412);
    EXPECT_EQ(ReverseSInt(SInt16{0x00FF}), -256);
    EXPECT_EQ(ReverseSInt(SInt16{-256}), 0x00FF);
}
