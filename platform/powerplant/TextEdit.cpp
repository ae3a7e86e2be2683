#include "TextEdit.h"

#include <algorithm>

#include "detail/MacRomanText.h"

namespace {

constexpr std::size_t kMaxTextBytes = 32767;

// The key being handled stands for this character (0: none).
char16_t sKeyCharacter = 0;

SInt16 clampOffset(SInt32 offset, const TERec& te) {
    return static_cast<SInt16>(std::clamp<SInt32>(offset, 0, static_cast<SInt32>(te.text.size())));
}

// Mac Roman bytes as their characters: every Mac Roman character is one UTF-16 unit.
std::u16string CharactersOf(const std::string& bytes) { return detail::FromMacRoman(bytes).toStdU16String(); }

// Inserts characters and their Mac Roman bytes at the insertion point, replacing the selection.
void Insert(const std::u16string& characters, const std::string& bytes, TERec& r) {
    const std::size_t at = static_cast<std::size_t>(r.selStart);
    r.text.erase(at, static_cast<std::size_t>(r.selEnd - r.selStart));
    r.characters.erase(at, static_cast<std::size_t>(r.selEnd - r.selStart));
    r.selEnd = r.selStart;
    const std::size_t room = kMaxTextBytes - std::min(r.text.size(), kMaxTextBytes);
    const std::size_t n = std::min(bytes.size(), room);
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

void TarnTESetKeyCharacter(char16_t character) { sKeyCharacter = character; }

void TEKey(SInt16 key, TEHandle te) {
    if (te == nullptr || *te == nullptr) {
        return;
    }
    TERec& r = **te;
    switch (key) {
        case char_Backspace:
            if (r.selStart == r.selEnd && r.selStart > 0) {
                --r.selStart;
            }
            TEDelete(te);
            break;
        case char_LeftArrow:
            TESetSelect(r.selStart == r.selEnd ? r.selStart - 1 : r.selStart, r.selStart == r.selEnd ? r.selStart - 1 : r.selStart, te);
            break;
        case char_RightArrow:
            TESetSelect(r.selStart == r.selEnd ? r.selEnd + 1 : r.selEnd, r.selStart == r.selEnd ? r.selEnd + 1 : r.selEnd, te);
            break;
        case char_UpArrow:
            TESetSelect(0, 0, te);
            break;
        case char_DownArrow:
            TESetSelect(32767, 32767, te);
            break;
        default: {
            const char c = static_cast<char>(key & 0xFF);
            if (c == '?' && sKeyCharacter != 0) {
                Insert(std::u16string(1, sKeyCharacter), "?", r);
            } else {
                TEInsert(&c, 1, te);
            }
            break;
        }
    }
}
