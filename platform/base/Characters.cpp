#include "Characters.h"

#include <cstdint>

#include <QChar>

namespace platform {

namespace {

constexpr char32_t kZeroWidthNonJoiner = 0x200C;
constexpr char32_t kZeroWidthJoiner = 0x200D;

struct Range {
    char32_t first;
    char32_t last;
};

// Code points that stand on the character before them without being marks in Unicode's categories: the joiners,
// the skin-tone modifiers of emoji (Fitzpatrick types 1-2 to 6) and the tag characters of subdivision flags.
constexpr Range kExtendersBesideMarks[] = {
    {kZeroWidthNonJoiner, kZeroWidthJoiner},
    {0x1F3FB, 0x1F3FF},
    {0xE0020, 0xE007F},
};

// The regional indicator symbols, two of which make one flag.
constexpr Range kRegionalIndicators = {0x1F1E6, 0x1F1FF};

bool within(char32_t c, const Range& range) { return c >= range.first && c <= range.last; }

}  // namespace

char32_t DecodeUTF8(const std::string& utf8, std::size_t at, std::size_t& length) {
    const auto byte = [&utf8](std::size_t i) { return static_cast<std::uint8_t>(utf8[i]); };
    const std::uint8_t lead = byte(at);
    length = lead < 0x80                   ? 1
             : lead >= 0xF0 && lead <= 0xF4 ? 4
             : lead >= 0xE0 && lead <= 0xEF ? 3
             : lead >= 0xC2 && lead <= 0xDF ? 2
                                            : 0;
    if (length == 0 || at + length > utf8.size()) {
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
    // The shortest form only, and no surrogate or value beyond Unicode's range.
    constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < kSmallest[length] || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) {
        length = 1;
        return lead;
    }
    return c;
}

bool ExtendsACharacter(char32_t c) {
    if (QChar::isMark(c)) return true;
    for (const Range& range : kExtendersBesideMarks) {
        if (within(c, range)) return true;
    }
    return false;
}

std::size_t CharacterEnd(const std::string& utf8, std::size_t at) {
    if (at >= utf8.size()) return utf8.size();
    std::size_t length = 0;
    const char32_t first = DecodeUTF8(utf8, at, length);
    std::size_t end = at + length;
    // A byte that starts no character stands alone; CR LF is one line break.
    if (length == 1 && first >= 0x80) return end;
    if (first == U'\r') return end < utf8.size() && utf8[end] == '\n' ? end + 1 : end;
    if (first == U'\n') return end;
    // A flag: the first regional indicator takes the second.
    if (within(first, kRegionalIndicators) && end < utf8.size()) {
        const char32_t next = DecodeUTF8(utf8, end, length);
        if (within(next, kRegionalIndicators)) end += length;
    }
    char32_t previous = first;
    while (end < utf8.size()) {
        const char32_t next = DecodeUTF8(utf8, end, length);
        if (length == 1 && next >= 0x80) break;
        // What a joiner joins is part of the character, as the emoji of a family or a job are one emoji.
        if (!ExtendsACharacter(next) && previous != kZeroWidthJoiner) break;
        end += length;
        previous = next;
    }
    return end;
}

std::size_t CharacterCount(const std::string& utf8) {
    std::size_t count = 0;
    for (std::size_t at = 0; at < utf8.size(); at = CharacterEnd(utf8, at)) ++count;
    return count;
}

std::string FirstCharacters(const std::string& utf8, std::size_t count) {
    std::size_t end = 0;
    for (std::size_t taken = 0; taken < count && end < utf8.size(); ++taken) end = CharacterEnd(utf8, end);
    return utf8.substr(0, end);
}

std::string WholeCharactersWithin(const std::string& utf8, std::size_t bytes) {
    if (utf8.size() <= bytes) return utf8;
    std::size_t kept = 0;
    for (std::size_t at = 0; at < utf8.size();) {
        const std::size_t end = CharacterEnd(utf8, at);
        if (end > bytes) break;
        kept = at = end;
    }
    return utf8.substr(0, kept);
}

}  // namespace platform
