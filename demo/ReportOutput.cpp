/*
 * Flushes the report and keeps the first failure in one variable shared by both functions.
 */
#include "ReportOutput.h"

#include <cerrno>

namespace demo {

namespace {
int g_firstWriteError = 0;
}  // namespace

bool flushReport(std::FILE* out) {
    // Cleared so a leftover value cannot pass for this flush's cause.
    errno = 0;
    const bool flushed = std::fflush(out) == 0;
    if (!flushed && g_firstWriteError == 0) g_firstWriteError = errno != 0 ? errno : EIO;
    if (std::ferror(out) != 0 && g_firstWriteError == 0) g_firstWriteError = EIO;
    return g_firstWriteError == 0;
}

int reportWriteError() { return g_firstWriteError; }

}  // namespace demo
