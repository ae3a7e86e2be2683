/*
 * Checks the static arithmetic of CMetaTransporter against tables of inputs and expected results:
 * bandwidth allocation units, the FDF byte that packs a rate code with an event type, and the SYT
 * interval. The tests build no transporter and share no data, so they can run alone or in another
 * order. Each loop labels its row with SCOPED_TRACE and checks with EXPECT_EQ, so a wrong row is
 * named and the rows after it still run.
 */
#include "CMetaTransporter.h"

#include <gtest/gtest.h>

namespace {

TEST(SpeedToDataRate, ChargesEachSpeedItsOwnAllocationUnitsPerQuadletAndAnUnknownSpeedAsTheSlowest) {
    struct Case {
        UInt32 speed;
        UInt32 units;
    };
    // For the five known speeds the units are 1600 / speed, so 400 gives 4. Other speeds are not
    // scaled or rounded to a neighbour: 300 and 3200 both give 16.
    const Case cases[] = {{100, 16}, {200, 8}, {400, 4}, {800, 2}, {1600, 1}, {0, 16}, {300, 16}, {3200, 16}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        EXPECT_EQ(CMetaTransporter::SpeedToDataRate(c.speed), c.units);
    }
}

TEST(CalculateBandwidth, AddsOverheadToDataAndPacketQuadletsAtTheSpeedsRate) {
    struct Case {
        UInt32 speed, overhead, sequences, blocks, units;
    };
    // The last row pairs zero sequences with a large overhead: if the overhead and packet quadlets
    // were still charged, it would give 65535 + 5 * 16 = 65615 instead of 0.
    const Case cases[] = {
        {400, 10, 2, 8, 94},            // 10 + (2 * 8 + 5) * 4
        {200, 3, 4, 2, 107},            // 3 + (4 * 2 + 5) * 8
        {100, 0, 1, 1, 96},             // (1 + 5) * 16
        {800, 0, 1, 1, 12},             // (1 + 5) * 2
        {1600, 135, 16, 8, 268},        // 135 + (16 * 8 + 5) * 1
        {400, 7, 1, 0, 27},             // no data blocks still costs the packet quadlets
        {400, 10, 0, 8, 0},             // no sequences: no stream, no bandwidth
        {100, 0xFFFF, 0, 0xFFFF, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.speed << " " << c.overhead << " " << c.sequences << " " << c.blocks);
        EXPECT_EQ(CMetaTransporter::CalculateBandwidth(c.speed, c.overhead, c.sequences, c.blocks), c.units);
    }
}

TEST(EncodeFDF, PutsTheRatesFrequencyCodeLowAndEventTypesOneAndTwoInBitsFourAndFive) {
    struct Case {
        UInt32 rate, eventType;
        UInt8 fdf;
    };
    // The byte is code | eventType << 4: 96000 has code 4, so with type 1 it is 0x04 | 0x10 =
    // 0x14.
    const Case cases[] = {
        {32000, 0, 0x00},  {44100, 0, 0x01}, {48000, 0, 0x02}, {88200, 0, 0x03},  {96000, 0, 0x04},
        {176400, 0, 0x05}, {192000, 0, 0x06},
        {96000, 1, 0x14},  {22050, 2, 0x22},  // an unknown rate encodes as 48000
        {0, 0, 0x02},      {44100, 2, 0x21},  {192000, 1, 0x16},
        {48000, 3, 0x02},  {48000, 0xFFFFFFFF, 0x02},  // other event types add nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate << " " << c.eventType);
        EXPECT_EQ(CMetaTransporter::EncodeFDF(c.rate, c.eventType), c.fdf);
    }
}

TEST(DecodeSFC, ReadsTheRateFromTheLowThreeBitsWithTwoAndSevenAs48000) {
    struct Case {
        UInt8 fdf;
        UInt32 rate;
    };
    const Case cases[] = {
        {0x00, 32000},  {0x01, 44100},  {0x02, 48000}, {0x03, 88200}, {0x04, 96000},
        {0x05, 176400}, {0x06, 192000}, {0x07, 48000},
        {0x14, 96000},  {0xF9, 44100},  {0xFF, 48000},  // bits above the code are ignored
    };
    for (const Case& c : cases) {
        // A UInt8 would be printed as a character, so the cast makes the trace show a number.
        SCOPED_TRACE(static_cast<int>(c.fdf));
        EXPECT_EQ(CMetaTransporter::DecodeSFC(c.fdf), c.rate);
    }
}

TEST(DecodeEventType, ReadsBitsFourAndFiveAndGivesZeroForThree) {
    struct Case {
        UInt8 fdf;
        UInt32 eventType;
    };
    // 0xEF is 1110 1111: bits five and four are 10, which gives 2 whatever the other bits hold.
    const Case cases[] = {{0x00, 0}, {0x10, 1}, {0x20, 2}, {0x30, 0}, {0x1F, 1}, {0xEF, 2}, {0xC7, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.fdf));
        EXPECT_EQ(CMetaTransporter::DecodeEventType(c.fdf), c.eventType);
    }
}

TEST(EncodeFDF, DecodesBackToTheSameRateAndEventType) {
    // Only rates with a code of their own can make the round trip; 22050 would come back as 48000.
    const UInt32 rates[] = {32000, 44100, 48000, 88200, 96000, 176400, 192000};
    for (UInt32 rate : rates) {
        for (UInt32 eventType : {0u, 1u, 2u}) {
            SCOPED_TRACE(testing::Message() << rate << " " << eventType);
            const UInt8 fdf = CMetaTransporter::EncodeFDF(rate, eventType);
            EXPECT_EQ(CMetaTransporter::DecodeSFC(fdf), rate);
            EXPECT_EQ(CMetaTransporter::DecodeEventType(fdf), eventType);
        }
    }
}

TEST(SFCToSYTInterval, IsEightUpTo64kHzAndDoublesWithEveryDoublingAbove) {
    struct Case {
        UInt32 rate, interval;
    };
    // 64000 * 2^16 = 4194304000 is still below the largest rate, and the next doubling does not
    // fit in 32 bits, where it would wrap to 4093640704.
    const Case cases[] = {
        {0, 8},        {32000, 8},    {48000, 8},   {64000, 8},   {64001, 16},  {88200, 16},
        {96000, 16},   {128000, 16},  {128001, 32}, {176400, 32}, {192000, 32}, {256000, 32},
        {256001, 64},  {512000, 64},
        {0xFFFFFFFF, 1048576},  // the largest rate still ends: 64000 needs 17 doublings to pass it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        EXPECT_EQ(CMetaTransporter::SFCToSYTInterval(c.rate), c.interval);
    }
}

}  // namespace
