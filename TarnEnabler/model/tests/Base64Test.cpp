#include "Base64.h"

#include <string>

#include <gtest/gtest.h>

namespace {

std::string encoded(const std::string& in) {
    std::string out;
    Base64::encode(in, out);
    return out;
}

std::string decoded(const std::string& in) {
    std::string out;
    Base64::decode(in, out);
    return out;
}

std::string bytesOfLength(std::size_t n) {
    std::string bytes;
    for (std::size_t i = 0; i < n; ++i) bytes.push_back(static_cast<char>((i * 37 + 11) & 0xFF));
    return bytes;
}

}  // namespace

TEST(Base64, EncodesGroupsAndPadsTheLastOne) {
    struct Case {
        std::string in;
        std::string out;
    };
    const Case cases[] = {
        {"", ""},
        {"Man", "TWFu"},
        {"Ma", "TWE="},
        {std::string(1, '\0'), "AA=="},
        {"\xff\xfe\xfd", "//79"},
        {"foobar", "Zm9vYmFy"},
    };
    for (const Case& c : cases) EXPECT_EQ(encoded(c.in), c.out) << c.out;
}

TEST(Base64, AppendsToWhatTheOutputHolds) {
    std::string out = "head:";
    Base64::encode("Man", out);
    Base64::decode("TWFu", out);
    EXPECT_EQ(out, "head:TWFuMan");
}

TEST(Base64, BreaksTheLineAfterEvery76DataCharacters) {
    EXPECT_EQ(encoded(bytesOfLength(57)), encoded(bytesOfLength(57)).substr(0, 76) + "\n");
    EXPECT_EQ(encoded(bytesOfLength(57)).size(), 77u);
    EXPECT_EQ(encoded(bytesOfLength(56)).find('\n'), std::string::npos);
    // Padding does not count toward the line: 56 bytes give 75 data characters and one "=".
    EXPECT_EQ(encoded(bytesOfLength(56)).size(), 76u);
    const std::string two = encoded(bytesOfLength(114));
    EXPECT_EQ(two.size(), 154u);
    EXPECT_EQ(two[76], '\n');
    EXPECT_EQ(two[153], '\n');
    const std::string pastLine = encoded(bytesOfLength(58));
    EXPECT_EQ(pastLine.substr(76), "\n" + pastLine.substr(77, 2) + "==");
}

TEST(Base64, DecodingInvertsEncodingForEveryLengthUpTo200) {
    for (std::size_t n = 0; n <= 200; ++n) {
        const std::string bytes = bytesOfLength(n);
        EXPECT_EQ(decoded(encoded(bytes)), bytes) << "length " << n;
    }
}

TEST(Base64, DecodingSkipsWhiteSpaceAndControlCharacters) {
    EXPECT_EQ(decoded("TW Fu"), "Man");
    EXPECT_EQ(decoded(" T\tW\r\nF\x01u \n"), "Man");
    EXPECT_EQ(decoded("AA=="), std::string(1, '\0'));
    EXPECT_EQ(decoded("TWE=\n"), "Ma");
}

TEST(Base64, RefusesMalformedText) {
    const std::string bad[] = {
        "TWF",          // ends inside a group
        "T",            // ends inside a group
        "TW*u",         // not in the alphabet
        "TWFu\xc3\xa9",  // bytes above 0x7F are not in the alphabet
        "=AAA",         // padding in the first place
        "A===",         // padding in the second place
        "TW=u",         // data after padding within a group
        "TWE=TWFu",     // data after the padded group
        "TWE=A",        // data after the padded group
        "TWE",          // three characters with nothing after them
    };
    for (const std::string& text : bad) {
        std::string out;
        EXPECT_THROW(Base64::decode(text, out), Base64::DecodeException) << text;
    }
}

TEST(Base64, KeepsTheGroupsDecodedBeforeABadCharacter) {
    std::string out;
    EXPECT_THROW(Base64::decode("TWFuTW*u", out), Base64::DecodeException);
    EXPECT_EQ(out, "Man");
}

TEST(Base64, NeverReadsPastTheEndOfItsInput) {
    // A group cut off at every possible place, in a buffer whose end is all the decoder may see.
    const std::string full = "TWFuTWFu";
    for (std::size_t n = 1; n < full.size(); ++n) {
        const std::string cut = full.substr(0, n);
        std::string out;
        if (n % 4 == 0) {
            EXPECT_NO_THROW(Base64::decode(cut, out));
        } else {
            EXPECT_THROW(Base64::decode(cut, out), Base64::DecodeException) << cut;
        }
    }
}

TEST(Base64, DecodeTableMapsOnlyTheAlphabet) {
    Base64::buildTables();
    EXPECT_TRUE(Base64::tablesBuilt);
    int mapped = 0;
    for (int c = 0; c < 256; ++c) {
        if (Base64::decodeTable[c] != 0xFF) ++mapped;
    }
    EXPECT_EQ(mapped, 64);
    EXPECT_EQ(Base64::decodeTable[static_cast<unsigned char>('/')], 63);
    EXPECT_EQ(Base64::decodeTable[static_cast<unsigned char>('=')], 0xFF);
}
