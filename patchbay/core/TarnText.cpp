#include "TarnText.h"

#include <cstdio>
#include <cstring>

char* DupXMLstr(const char* text) {
    char* buffer = new char[kTarnTextSize]();
    if (text != nullptr) std::strncpy(buffer, text, kTarnTextSize - 1);
    return buffer;
}

void TarnFormatText(char* buffer, std::size_t size, const char* format, ...) {
    if (buffer == nullptr || size == 0) return;
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, size, format, args);
    va_end(args);
}
