/*
 * Copies and formats model texts into buffers of fixed size, cutting what does not fit.
 */
#include "TarnText.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "Characters.h"

char* DupXMLstr(const char* text, char* target) {
    char* buffer = target != nullptr ? target : new (std::nothrow) char[kTarnTextSize]();
    if (buffer == nullptr) return nullptr;
    // The scan stops at 256 bytes: 256 means no terminator was found among them, while 255 still
    // fits with its terminator.
    std::size_t length = text != nullptr ? strnlen(text, kTarnTextSize) : 0;
    // A text longer than the buffer keeps its whole characters within it.
    if (length == kTarnTextSize) length = platform::WholeCharactersWithin(text, kTarnTextSize - 1).size();
    // memmove allows text to overlap target.
    std::memmove(buffer, text != nullptr ? text : "", length);
    buffer[length] = '\0';
    return buffer;
}

void TarnFormatText(char* buffer, std::size_t size, const char* format, ...) {
    if (buffer == nullptr || size == 0) return;
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, size, format, args);
    va_end(args);
}
