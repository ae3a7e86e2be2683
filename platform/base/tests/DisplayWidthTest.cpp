/*
 * Checks column counting and padding, including on UTF-8 text whose byte length differs from its
 * columns.
 */
#include "DisplayWidth.h"

#include <gtest/gtest.h>

namespace {

TEST(DisplayWidth, CountsTheColumnsATerminalShowsNotTheBytes) {
    struct Case {
        const char* why;
        std::string text;
        std::size_t columns;
    };
    // Literals are split where a hex digit follows an escape: unsplit, \xBC would take in the d
    // after it.
    const Case cases[] = {
        {"ASCII", "QD4", 3},
        {"letters of Mac Roman", "B\xC3\xBChne S\xC3\xBC" "d", 9},
        {"a dash and a letter beyond Mac Roman", "Sal\xC4\x83 \xE2\x80\x93 Mare", 11},
        {"a combining mark stands on its letter", "Su\xCC\x88" "d", 3},
        {"wide characters take two", "\xE6\x9D\xB1\xE4\xBA\xAC", 4},
        {"a four-byte character", "\xF0\x9F\x8E\xB9", 2},
        {"a byte that begins no character takes one", "a\xFF" "b", 3},
        {"a character cut short takes one column a byte", "x\xE2\x80", 3},
        {"empty", "", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::DisplayWidth(c.text), c.columns) << c.why;
}

TEST(PaddedToWidth, PadsToTheColumnsNotTheBytes) {
    // Six bytes but five columns, so width 7 adds two spaces, not one.
    EXPECT_EQ(platform::PaddedToWidth("B\xC3\xBChne", 7), "B\xC3\xBChne  ");
    EXPECT_EQ(platform::PaddedToWidth("QD4", 5), "QD4  ");
    // Already 14 columns wide, the text comes back uncut and unpadded.
    EXPECT_EQ(platform::PaddedToWidth("Orgel \xE2\x80\x93 Empore", 4), "Orgel \xE2\x80\x93 Empore");
}

}  // namespace
