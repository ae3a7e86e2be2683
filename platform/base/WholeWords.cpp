#include "WholeWords.h"

#include "Characters.h"

namespace platform {

namespace {

bool EndsAWord(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace

std::string WholeWordsWithin(const std::string& text, std::size_t room, const std::string& ellipsis) {
    if (text.size() <= room) return text;
    if (ellipsis.size() > room) return {};
    const std::size_t kept = room - ellipsis.size();
    // The word the kept bytes end in, unless they end between words.
    std::size_t start = kept;
    while (start > 0 && !EndsAWord(text[start - 1])) --start;
    std::size_t end = kept;
    if (!EndsAWord(text[kept])) {
        std::size_t wordEnd = kept;
        while (wordEnd < text.size() && !EndsAWord(text[wordEnd])) ++wordEnd;
        if (wordEnd - start > kept) {
            // A word no room of this size shows whole keeps what fits of it, up to a whole character.
            end = WholeCharactersWithin(text, kept).size();
        } else {
            end = start;
        }
    }
    while (end > 0 && EndsAWord(text[end - 1])) --end;
    return text.substr(0, end) + ellipsis;
}

}  // namespace platform
