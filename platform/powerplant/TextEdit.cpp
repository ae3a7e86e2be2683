/*
 * Edits a TERec by applying each change at the same offsets to its bytes and its UTF-16 units,
 * which works because both strings have one element per position. Keys enter through TEKey, which
 * turns them into selection changes, deletions or insertions; typed and pasted text ends up in
 * Insert, which enforces the size limit. Steps by one character go through CharacterBoundaries,
 * which recomputes the boundaries from the text on each call. The characters a key stands for are
 * shared state in sKeyCharacters and stay in force until they are set again. The public editing
 * calls do nothing when the handle or the record it points to is null.
 */
#include "TextEdit.h"

#include <algorithm>
#include <vector>

#include <QChar>
#include <QString>

#include "Characters.h"
#include "detail/MacRomanText.h"

namespace {

// Also the largest SInt16, so any offset into a full text still fits selStart and selEnd.
constexpr std::size_t kMaxTextBytes = 32767;

// The key being handled stands for these characters (empty: none).
std::u16string sKeyCharacters;

// Where each character of the text begins, in UTF-16 units, and the text's end: the characters a person counts
// (Characters.h), found on the text's UTF-8 form. Half a surrogate pair on its own counts as one character.
std::vector<std::size_t> CharacterBoundaries(const std::u16string& units) {
    // Boundaries are found in UTF-8 bytes but needed in units, so unitOfByte records for each byte
    // the unit its code point starts at. "a" and a two-unit emoji give five bytes mapped to 0, 1,
    // 1, 1, 1; ends at bytes 1 and 5 become boundaries 0, 1, 3.
    std::string utf8;
    std::vector<std::size_t> unitOfByte;
    for (std::size_t i = 0; i < units.size();) {
        const bool pair = QChar::isHighSurrogate(units[i]) && i + 1 < units.size() && QChar::isLowSurrogate(units[i + 1]);
        // A lone surrogate has no UTF-8 form, so the replacement character takes its place for the
        // counting only; the text itself is untouched.
        const char32_t c = pair ? QChar::surrogateToUcs4(units[i], units[i + 1])
                                : QChar::isSurrogate(units[i]) ? char32_t{QChar::ReplacementCharacter} : units[i];
        utf8 += QString::fromUcs4(&c, 1).toStdString();
        unitOfByte.resize(utf8.size(), i);
        i += pair ? 2 : 1;
    }
    std::vector<std::size_t> boundaries{0};
    for (const std::size_t end : platform::CharacterEnds(utf8)) {
        // The last end lies one past the final byte and has no entry in unitOfByte, so it maps to
        // the text's length.
        boundaries.push_back(end < utf8.size() ? unitOfByte[end] : units.size());
    }
    return boundaries;
}

// The start of the character before the offset, and the end of the character after it (the offset itself at the
// text's start or end).
SInt16 CharacterBefore(const TERec& r, SInt16 offset) {
    const std::vector<std::size_t> b = CharacterBoundaries(r.characters);
    // Finds the first boundary at or past the offset and takes the one before it. With boundaries
    // 0, 1, 3, offset 3 gives 1, and so does offset 2 inside the emoji.
    const auto after = std::lower_bound(b.begin(), b.end(), static_cast<std::size_t>(std::max<SInt16>(offset, 0)));
    return after == b.begin() ? 0 : static_cast<SInt16>(*(after - 1));
}

SInt16 CharacterAfter(const TERec& r, SInt16 offset) {
    const std::vector<std::size_t> b = CharacterBoundaries(r.characters);
    // Strictly past the offset, so a caret already on a boundary still moves: with 0, 1, 3, offset
    // 1 gives 3.
    const auto after = std::upper_bound(b.begin(), b.end(), static_cast<std::size_t>(std::max<SInt16>(offset, 0)));
    return after == b.end() ? static_cast<SInt16>(r.characters.size()) : static_cast<SInt16>(*after);
}

SInt16 clampOffset(SInt32 offset, const TERec& te) {
    return static_cast<SInt16>(std::clamp<SInt32>(offset, 0, static_cast<SInt32>(te.text.size())));
}

// Mac Roman bytes as their characters: every Mac Roman character is one UTF-16 unit.
std::u16string CharactersOf(const std::string& bytes) { return detail::FromMacRoman(bytes).toStdU16String(); }

// Inserts characters and their Mac Roman bytes at the insertion point, replacing the selection.
void Insert(const std::u16string& characters, const std::string& bytes, TERec& r) {
    const std::size_t at = static_cast<std::size_t>(r.selStart);
    // The selection goes first, so the space it held counts as room; it is gone even when nothing
    // of the new text fits.
    r.text.erase(at, static_cast<std::size_t>(r.selEnd - r.selStart));
    r.characters.erase(at, static_cast<std::size_t>(r.selEnd - r.selStart));
    r.selEnd = r.selStart;
    const std::size_t room = kMaxTextBytes - std::min(r.text.size(), kMaxTextBytes);
    std::size_t n = std::min(bytes.size(), room);
    if (n < characters.size()) {
        // As much as the room holds in whole characters.
        const std::vector<std::size_t> b = CharacterBoundaries(characters);
        // Takes the largest boundary not above n. With room for 2 units, "a" and a two-unit emoji
        // (boundaries 0, 1, 3) are cut to 1, leaving the emoji out whole. The leading 0 guarantees
        // there is an element to step back to.
        n = *(std::upper_bound(b.begin(), b.end(), n) - 1);
    }
    r.text.insert(at, bytes, 0, n);
    r.characters.insert(at, characters, 0, n);
    r.selStart = static_cast<SInt16>(r.selStart + static_cast<SInt16>(n));
    r.selEnd = r.selStart;
}

// The Mac Roman form of characters: one byte for each unit, "?" for each Mac Roman lacks.
std::string MacRomanOf(const std::u16string& characters) {
    return detail::ToMacRoman(QString::fromStdU16String(characters));
}

}  // namespace

void TESetSelect(SInt32 selStart, SInt32 selEnd, TEHandle te) {
    if (te == nullptr || *te == nullptr) {
        return;
    }
    TERec& r = **te;
    const SInt16 a = clampOffset(selStart, r);
    const SInt16 b = clampOffset(selEnd, r);
    // The ends may come in either order: 9 and 2 in a text of 5 become the selection 2 to 5. The
    // erasures elsewhere depend on this ordering and clamping.
    r.selStart = std::min(a, b);
    r.selEnd = std::max(a, b);
}

void TEDelete(TEHandle te) {
    if (te == nullptr || *te == nullptr) {
        return;
    }
    TERec& r = **te;
    r.text.erase(static_cast<std::size_t>(r.selStart), static_cast<std::size_t>(r.selEnd - r.selStart));
    r.characters.erase(static_cast<std::size_t>(r.selStart), static_cast<std::size_t>(r.selEnd - r.selStart));
    r.selEnd = r.selStart;
}

void TEInsert(const void* text, SInt32 length, TEHandle te) {
    if (te == nullptr || *te == nullptr || length < 0) {
        return;
    }
    const std::string bytes(static_cast<const char*>(text), static_cast<std::size_t>(length));
    Insert(CharactersOf(bytes), bytes, **te);
}

void TarnTEInsertCharacters(const std::u16string& characters, TEHandle te) {
    if (te == nullptr || *te == nullptr) {
        return;
    }
    Insert(characters, MacRomanOf(characters), **te);
}

void TESetText(const void* text, SInt32 length, TEHandle te) {
    if (te == nullptr || *te == nullptr || length < 0) {
        return;
    }
    TERec& r = **te;
    r.text.assign(static_cast<const char*>(text),
                  std::min<std::size_t>(static_cast<std::size_t>(length), kMaxTextBytes));
    // Converted from the text already cut to the limit, so both strings have the same length.
    r.characters = CharactersOf(r.text);
    r.selStart = r.selEnd = static_cast<SInt16>(r.text.size());
}

void TarnTESetCharacters(const std::u16string& characters, TEHandle te) {
    if (te == nullptr || *te == nullptr) {
        return;
    }
    TERec& r = **te;
    r.characters = characters.substr(0, kMaxTextBytes);
    r.text = MacRomanOf(r.characters);
    r.selStart = r.selEnd = static_cast<SInt16>(r.text.size());
}

void TarnTESetKeyCharacters(const std::u16string& characters) { sKeyCharacters = characters; }

// An emoji of two units gives 2. The answer depends on sKeyCharacters alone, not on which key is
// pressed.
SInt32 TarnTEKeyLength() { return sKeyCharacters.empty() ? 1 : static_cast<SInt32>(sKeyCharacters.size()); }

void TEKey(SInt16 key, TEHandle te) {
    if (te == nullptr || *te == nullptr) {
        return;
    }
    TERec& r = **te;
    switch (key) {
        case char_Backspace:
            // With no selection, the character before the caret is selected and TEDelete removes
            // it. At offset 0 the selection stays empty and nothing is erased.
            if (r.selStart == r.selEnd) r.selStart = CharacterBefore(r, r.selStart);
            TEDelete(te);
            break;
        case char_FwdDelete:
            if (r.selStart == r.selEnd) r.selEnd = CharacterAfter(r, r.selEnd);
            TEDelete(te);
            break;
        case char_LeftArrow: {
            // With a selection, the arrow only collapses it to its near end and does not step a
            // character further.
            const SInt16 to = r.selStart == r.selEnd ? CharacterBefore(r, r.selStart) : r.selStart;
            TESetSelect(to, to, te);
            break;
        }
        case char_RightArrow: {
            const SInt16 to = r.selStart == r.selEnd ? CharacterAfter(r, r.selEnd) : r.selEnd;
            TESetSelect(to, to, te);
            break;
        }
        case char_UpArrow:
            TESetSelect(0, 0, te);
            break;
        case char_DownArrow:
            // Clamped by TESetSelect to the text's length, so this reaches the end of any text.
            TESetSelect(32767, 32767, te);
            break;
        default: {
            const char c = static_cast<char>(key & 0xFF);
            // Only "?" is replaced by the stored characters. When none are stored, it is an
            // ordinary typed question mark.
            if (c == '?' && !sKeyCharacters.empty()) {
                Insert(sKeyCharacters, MacRomanOf(sKeyCharacters), r);
            } else {
                TEInsert(&c, 1, te);
            }
            break;
        }
    }
}
