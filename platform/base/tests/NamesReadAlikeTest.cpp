// Names read alike where a person sees the same letters: canonical equivalents (precomposed Hangul and its
// conjoining jamo, a precomposed accent and a letter with its combining mark) and the isolation marks aside; names
// that look different, or bytes that are no UTF-8, stay apart.
#include <gtest/gtest.h>

#include "BidiIsolation.h"
#include "NamesReadAlike.h"

namespace {

TEST(NamesReadAlike, CanonicalEquivalentsReadAlikeAndOtherNamesDoNot) {
    const std::string hangul = "\xEB\x85\xB9\xEC\x9D\x8C\xEC\x8B\xA4";  // "녹음실", precomposed
    const std::string jamo =                                           // the same word in conjoining jamo
        "\xE1\x84\x82\xE1\x85\xA9\xE1\x86\xA8\xE1\x84\x8B\xE1\x85\xB3\xE1\x86\xB7\xE1\x84\x89\xE1\x85\xB5\xE1\x86\xAF";
    const struct {
        std::string a, b;
        bool alike;
    } cases[] = {
        {hangul, jamo, true},
        {"B\xC3\xBChne", "Bu\xCC\x88hne", true},  // "Bühne", ü one character and u with U+0308
        {"QD4", "QD4", true},
        {platform::IsolatedName(jamo), hangul, true},
        {"QD4", "QD4 ", false},
        {"Drums", "drums", false},
        {hangul, "\xEB\x85\xB9\xEC\x9D\x8C", false},  // "녹음", a shorter word
        {"\xFF" "A", "\xFE" "A", false},              // no UTF-8: byte for byte
        {"", "", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::NamesReadAlike(c.a, c.b), c.alike) << c.a << " / " << c.b;
        EXPECT_EQ(platform::NamesReadAlike(c.b, c.a), c.alike) << c.b << " / " << c.a;
    }
    EXPECT_EQ(platform::NameAsRead(jamo), hangul);
    EXPECT_EQ(platform::NameAsRead("\xFF" "A"), "\xFF" "A");
}

}  // namespace
