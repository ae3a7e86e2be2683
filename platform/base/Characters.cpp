#include "Characters.h"

#include <algorithm>
#include <cstdint>
#include <memory>

#include <unicode/ubrk.h>
#include <unicode/utext.h>

namespace platform {

namespace {

// Stands in, while the text is segmented, for a byte that starts no character: a control, before and after which
// Unicode's rules always break (GB4, GB5), at the byte's own offset, so that the byte stays a character of its own.
constexpr char kStandIn = '\x1A';

struct IteratorCloser {
    void operator()(UBreakIterator* iterator) const { ubrk_close(iterator); }
};
using Iterator = std::unique_ptr<UBreakIterator, IteratorCloser>;

// ICU's iterator of extended grapheme clusters for this thread (one iterator serves one thread at a time); null
// where ICU could not make one.
UBreakIterator* ThisThreadsIterator() {
    thread_local const Iterator iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        Iterator made(ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &status));
        return U_SUCCESS(status) ? std::move(made) : Iterator();
    }();
    return iterator.get();
}

// The clusters ICU finds in the text, as offsets into it; false where it found none.
bool ClusterEnds(const std::string& text, std::vector<std::size_t>& ends) {
    UBreakIterator* iterator = ThisThreadsIterator();
    if (iterator == nullptr) return false;
    UErrorCode status = U_ZERO_ERROR;
    // Over the UTF-8 bytes themselves: the iterator's offsets are byte offsets.
    UText* utext = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
    ubrk_setUText(iterator, utext, &status);
    if (U_SUCCESS(status)) {
        for (int32_t end = ubrk_next(iterator); end != UBRK_DONE; end = ubrk_next(iterator)) {
            ends.push_back(static_cast<std::size_t>(end));
        }
    }
    utext_close(utext);
    return U_SUCCESS(status);
}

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

std::vector<std::size_t> CharacterEnds(const std::string& utf8) {
    std::string text = utf8;
    for (std::size_t at = 0, length = 0; at < text.size(); at += length) {
        if (DecodeUTF8(text, at, length) >= 0x80 && length == 1) text[at] = kStandIn;
    }
    std::vector<std::size_t> ends;
    if (ClusterEnds(text, ends)) return ends;
    // Without ICU's iterator (it could not be had), each code point is a character: still no cut inside one.
    ends.clear();
    for (std::size_t at = 0, length = 0; at < text.size(); at += length) {
        DecodeUTF8(text, at, length);
        ends.push_back(at + length);
    }
    return ends;
}

std::size_t CharacterCount(const std::string& utf8) { return CharacterEnds(utf8).size(); }

std::string FirstCharacters(const std::string& utf8, std::size_t count) {
    if (count == 0) return {};
    const std::vector<std::size_t> ends = CharacterEnds(utf8);
    return count >= ends.size() ? utf8 : utf8.substr(0, ends[count - 1]);
}

std::string WholeCharactersWithin(const std::string& utf8, std::size_t bytes) {
    if (utf8.size() <= bytes) return utf8;
    const std::vector<std::size_t> ends = CharacterEnds(utf8);
    // The last end within the room (ends rise).
    const auto beyond = std::upper_bound(ends.begin(), ends.end(), bytes);
    return utf8.substr(0, beyond == ends.begin() ? 0 : *(beyond - 1));
}

}  // namespace platform
