/*
 * Checks how a text is shortened to a given room, ellipsis included, by dropping a cut word unless
 * that word is too long for the room by itself.
 */
#include "WholeWords.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char* why;
    std::string text;
    // Counted in bytes, so an accented letter in UTF-8 takes two.
    std::size_t room;
    std::string ellipsis;
    std::string kept;
};

TEST(WholeWordsWithin, EndsWithAWholeWordAndTheEllipsisWithinTheRoom) {
    // In the second case a room of 14 less 3 for the ellipsis leaves "QD4 Audio O"; Out21 is cut,
    // so it goes with the space before it.
    const Case cases[] = {
        {"fits", "QD4 Audio Out21", 15, "...", "QD4 Audio Out21"},
        {"cut inside a word: that word goes", "QD4 Audio Out21", 14, "...", "QD4 Audio..."},
        {"cut right after a word: it stays", "QD4 Audio Out21 -> Keys", 18, "...", "QD4 Audio Out21..."},
        {"the line break before the ellipsis goes", "QD4 Audio\rOut21 -> Keys", 14, "...", "QD4 Audio..."},
        {"spaces before the cut go", "QD4   Audio", 9, ".", "QD4."},
        {"a one-byte ellipsis (Mac Roman)", "one two three", 10, "\xC9", "one two\xC9"},
        {"a first word longer than the room keeps what fits", "/a/very/long/path.json: bad", 10, "...",
         "/a/very..."},
        {"so does a later one", "Device 'nnnnnnnnnnnnnnnn' is gone", 15, "...", "Device 'nnnn..."},
        {"a later word that would fit a room of this size goes whole", "Device 'nnnnnnn' is gone", 15, "...",
         "Device..."},
        {"never half a UTF-8 character", "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9 x", 6, "...", "\xC3\xA9..."},
        {"no room for the ellipsis", "one two", 2, "...", ""},
    };
    for (const Case& c : cases) {
        const std::string kept = platform::WholeWordsWithin(c.text, c.room, c.ellipsis);
        EXPECT_EQ(kept, c.kept) << c.why;
        EXPECT_LE(kept.size(), c.room) << c.why;
    }
}

}  // namespace
