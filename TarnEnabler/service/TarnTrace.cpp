/*
 * Formats printf-style traces to standard output, adding no newline; callers end their own lines.
 */
#include "TarnTrace.h"

#include <cstdarg>
#include <cstdio>

void TarnTrace(const char* format, ...) {
    std::va_list arguments;
    va_start(arguments, format);
    std::vfprintf(stdout, format, arguments);
    va_end(arguments);
}
