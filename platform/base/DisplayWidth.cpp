#include "DisplayWidth.h"

#include <QChar>

#include "Characters.h"

namespace platform {

namespace {

struct Range {
    char32_t first;
    char32_t last;
};

// Characters that take no column and stand on nothing: the zero-width space and the other invisible formatting
// characters (marks and joiners are part of the character before them).
constexpr Range kZeroWidth[] = {
    {0x200B, 0x200F},
    {0x2060, 0x2064},
    {0xFEFF, 0xFEFF},
};

// Characters a terminal shows two columns wide (East Asian wide and full-width forms, most emoji).
constexpr Range kDoubleWidth[] = {
    {0x1100, 0x115F}, {0x2E80, 0x303E}, {0x3041, 0x33FF}, {0x3400, 0x4DBF}, {0x4E00, 0x9FFF}, {0xA000, 0xA4CF},
    {0xAC00, 0xD7A3}, {0xF900, 0xFAFF}, {0xFE30, 0xFE4F}, {0xFF00, 0xFF60}, {0xFFE0, 0xFFE6}, {0x1F300, 0x1F64F},
    {0x1F900, 0x1F9FF}, {0x20000, 0x2FFFD}, {0x30000, 0x3FFFD},
};

// Code points that stand on the character before them without being marks in Unicode's categories: the joiners,
// the skin-tone modifiers of emoji (Fitzpatrick types 1-2 to 6) and the tag characters of subdivision flags.
constexpr Range kExtendersBesideMarks[] = {
    {0x200C, 0x200D},
    {0x1F3FB, 0x1F3FF},
    {0xE0020, 0xE007F},
};

template <std::size_t N>
bool within(char32_t c, const Range (&ranges)[N]) {
    for (const Range& range : ranges) {
        if (c >= range.first && c <= range.last) return true;
    }
    return false;
}

// Whether the code point stands on a character before it and takes no column of its own: a combining mark, a
// variation selector, a joiner, an emoji modifier or a tag character.
bool StandsOnAnother(char32_t c) { return QChar::isMark(c) || within(c, kExtendersBesideMarks); }

}  // namespace

std::size_t DisplayWidth(const std::string& utf8) {
    std::size_t columns = 0;
    // A character takes the columns of its first code point: the marks and joined emoji after it stand on it.
    std::size_t at = 0;
    for (const std::size_t end : CharacterEnds(utf8)) {
        std::size_t length = 0;
        const char32_t c = DecodeUTF8(utf8, at, length);
        columns += within(c, kZeroWidth) || StandsOnAnother(c) ? 0u : within(c, kDoubleWidth) ? 2u : 1u;
        at = end;
    }
    return columns;
}

std::string PaddedToWidth(const std::string& utf8, std::size_t columns) {
    const std::size_t width = DisplayWidth(utf8);
    return width >= columns ? utf8 : utf8 + std::string(columns - width, ' ');
}

}  // namespace platform
