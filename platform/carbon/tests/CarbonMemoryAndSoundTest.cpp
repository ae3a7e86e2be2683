/*
 * Checks BlockMove on overlapping, separate and empty ranges, and the counter that stands behind
 * SysBeep.
 */
#include <array>
#include <string>

#include <gtest/gtest.h>

#include "Carbon.h"
#include "TarnCarbonTesting.h"

TEST(BlockMove, CopiesOverlappingRangesAsIfThroughABuffer) {
    struct Case {
        int from;
        int to;
        Size count;
        std::string expected;
    };
    const Case cases[] = {
        {0, 2, 5, "ababcdehij"},  // forward overlap
        {2, 0, 5, "cdefgfghij"},  // backward overlap
        {0, 5, 5, "abcdeabcde"},
        {0, 5, 0, "abcdefghij"},
        {0, 5, -1, "abcdefghij"},  // a negative count copies nothing
    };
    for (const Case& c : cases) {
        // For 0 -> 2 with 5 bytes, "abcde" lands on positions 2 to 6. A plain front-to-back byte
        // copy would reread its own output and give "abababahij".
        std::string text = "abcdefghij";
        BlockMove(text.data() + c.from, text.data() + c.to, c.count);
        EXPECT_EQ(text, c.expected) << c.from << " -> " << c.to << ", " << c.count;
    }
}

TEST(SysBeep, EachCallIsCountedUntilReset) {
    TarnSysBeepReset();
    for (int i = 0; i < 3; ++i) SysBeep(1);
    SysBeep(9);
    EXPECT_EQ(TarnSysBeepCount(), 4u);
    TarnSysBeepReset();
    EXPECT_EQ(TarnSysBeepCount(), 0u);
}
