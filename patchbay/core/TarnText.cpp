#include "TarnText.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace {

bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

char* DupXMLstr(const char* text, char* target) {
    char* buffer = target != nullptr ? target : new (std::nothrow) char[kTarnTextSize]();
    if (buffer == nullptr) return nullptr;
    const std::size_t length = text != nullptr ? TarnWholeCharactersWithin(text, kTarnTextSize - 1) : 0;
    std::memmove(buffer, text != nullptr ? text : "", length);
    buffer[length] = '\0';
    return buffer;
}

std::size_t TarnWholeCharactersWithin(const char* text, std::size_t maxBytes) {
    if (text == nullptr) return 0;
    std::size_t length = strnlen(text, maxBytes);
    // Cut inside a character: back to its first byte.
    if (length == maxBytes && text[length] != '\0' && IsContinuation(text[length])) {
        while (length > 0 && IsContinuation(text[length])) --length;
    }
    return length;
}

std::size_t TarnCharacterCount(const std::string& text) {
    std::size_t count = 0;
    for (char c : text) count += IsContinuation(c) ? 0u : 1u;
    return count;
}

std::string TarnFirstCharacters(const std::string& text, std::size_t count) {
    std::size_t end = 0;
    for (std::size_t taken = 0; end < text.size() && taken < count; ++taken) {
        ++end;
        while (end < text.size() && IsContinuation(text[end])) ++end;
    }
    return text.substr(0, end);
}

void TarnFormatText(char* buffer, std::size_t size, const char* format, ...) {
    if (buffer == nullptr || size == 0) return;
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, size, format, args);
    va_end(args);
}
