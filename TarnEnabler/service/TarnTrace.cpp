#include "TarnTrace.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace {

// Set from the thread that makes or releases the service object, read by every tracing thread.
std::atomic<bool> g_discarded{false};

}  // namespace

void TarnTrace(const char* format, ...) {
    if (g_discarded.load(std::memory_order_relaxed)) return;
    std::va_list arguments;
    va_start(arguments, format);
    std::vfprintf(stdout, format, arguments);
    va_end(arguments);
}

void TarnTraceDiscard(bool discard) { g_discarded.store(discard, std::memory_order_relaxed); }
