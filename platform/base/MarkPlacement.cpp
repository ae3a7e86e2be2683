#include "MarkPlacement.h"

#include <algorithm>

#include <QChar>

#include "Characters.h"

namespace platform {

namespace {

// Scripts whose letters are drawn one by one, each with its own glyph, so that drawing without the font's
// positioning leaves them as they are; Common and Inherited are the digits, punctuation, spaces and the marks
// themselves.
constexpr QChar::Script kDrawnLetterByLetter[] = {
    QChar::Script_Common,   QChar::Script_Inherited, QChar::Script_Latin,    QChar::Script_Greek,
    QChar::Script_Cyrillic, QChar::Script_Armenian,  QChar::Script_Hebrew,   QChar::Script_Han,
    QChar::Script_Hiragana, QChar::Script_Katakana,  QChar::Script_Bopomofo,
};

constexpr char32_t kZeroWidthJoiner = 0x200D;

// Variation selectors choose a glyph (an emoji's colour form) and are no marks that stand above a letter.
bool IsVariationSelector(char32_t c) { return (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xE0100 && c <= 0xE01EF); }

}  // namespace

bool PlacesMarksByTheirGlyphs(const std::string& utf8) {
    bool marks = false;
    for (std::size_t at = 0, length = 0; at < utf8.size(); at += length) {
        const char32_t c = DecodeUTF8(utf8, at, length);
        // Joined emoji are one glyph only where the font joins them.
        if (c == kZeroWidthJoiner) return false;
        const QChar::Script script = QChar::script(c);
        if (std::find(std::begin(kDrawnLetterByLetter), std::end(kDrawnLetterByLetter), script) ==
            std::end(kDrawnLetterByLetter)) {
            return false;
        }
        marks = marks || (QChar::isMark(c) && !IsVariationSelector(c));
    }
    return marks;
}

}  // namespace platform
