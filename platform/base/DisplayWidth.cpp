#include "DisplayWidth.h"

#include <cstdint>

namespace platform {

namespace {

struct Range {
    char32_t first;
    char32_t last;
};

// Characters that take no column of their own: combining marks, which stand on the letter before them, and the
// zero-width characters.
constexpr Range kZeroWidth[] = {
    {0x0300, 0x036F}, {0x0483, 0x0489}, {0x0591, 0x05BD}, {0x0610, 0x061A}, {0x064B, 0x065F}, {0x1AB0, 0x1AFF},
    {0x1DC0, 0x1DFF}, {0x200B, 0x200F}, {0x2060, 0x2064}, {0x20D0, 0x20FF}, {0xFE00, 0xFE0F}, {0xFE20, 0xFE2F},
    {0xFEFF, 0xFEFF},
};

// Characters a terminal shows two columns wide (East Asian wide and full-width forms, most emoji).
constexpr Range kDoubleWidth[] = {
    {0x1100, 0x115F}, {0x2E80, 0x303E}, {0x3041, 0x33FF}, {0x3400, 0x4DBF}, {0x4E00, 0x9FFF}, {0xA000, 0xA4CF},
    {0xAC00, 0xD7A3}, {0xF900, 0xFAFF}, {0xFE30, 0xFE4F}, {0xFF00, 0xFF60}, {0xFFE0, 0xFFE6}, {0x1F300, 0x1F64F},
    {0x1F900, 0x1F9FF}, {0x20000, 0x2FFFD}, {0x30000, 0x3FFFD},
};

template <std::size_t N>
bool within(char32_t c, const Range (&ranges)[N]) {
    for (const Range& range : ranges) {
        if (c >= range.first && c <= range.last) return true;
    }
    return false;
}

// The character that starts at `at` and the bytes it takes; a byte that starts none is one character of its own.
char32_t decode(const std::string& text, std::size_t at, std::size_t& length) {
    const auto byte = [&text](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    const std::uint8_t lead = byte(at);
    length = lead < 0x80 ? 1 : lead >= 0xF0 && lead < 0xF8 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    if (length == 0 || at + length > text.size()) {
        length = 1;
        return lead;
    }
    char32_t c = length == 1 ? lead : static_cast<char32_t>(lead & (0x7Fu >> length));
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) {
            length = 1;
            return lead;
        }
        c = c << 6 | (byte(at + i) & 0x3F);
    }
    return c;
}

}  // namespace

std::size_t DisplayWidth(const std::string& utf8) {
    std::size_t columns = 0;
    for (std::size_t at = 0, length = 0; at < utf8.size(); at += length) {
        const char32_t c = decode(utf8, at, length);
        columns += within(c, kZeroWidth) ? 0u : within(c, kDoubleWidth) ? 2u : 1u;
    }
    return columns;
}

std::string PaddedToWidth(const std::string& utf8, std::size_t columns) {
    const std::size_t width = DisplayWidth(utf8);
    return width >= columns ? utf8 : utf8 + std::string(columns - width, ' ');
}

}  // namespace platform
