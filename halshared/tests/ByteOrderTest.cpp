/*
 * Pins the swap helpers for 32-bit and 16-bit values, and the pair that moves a quadlet to and
 * from its byte form on the bus, by literal values and by round trips.
 */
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
    // 0x00FF swaps to the bit pattern 0xFF00, which read as a signed 16-bit value is -256.
    EXPECT_EQ(ReverseSInt(SInt16{0x00FF}), -256);
    EXPECT_EQ(ReverseSInt(SInt16{-256}), 0x00FF);
}

TEST(ByteOrder, BusBytesHoldTheMostSignificantByteFirstOnAnyHost) {
    const UInt8 bytes[4] = {0xE0, 0x00, 0x87, 0xD2};
    EXPECT_EQ(QuadletFromBusBytes(bytes), 0xE00087D2u);
    UInt8 written[4] = {};
    QuadletToBusBytes(0x01234567u, written);
    EXPECT_EQ(written[0], 0x01);
    EXPECT_EQ(written[3], 0x67);
    EXPECT_EQ(QuadletFromBusBytes(written), 0x01234567u);
}
