/*
 * Duplicates standard error during static initialisation and writes messages to that duplicate, so
 * redirecting descriptor 2 later does not move them; a descriptor set by tests takes precedence.
 */
#include "StartupStandardError.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>

namespace platform {

namespace {

const int g_startupCopy = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
std::atomic<int> g_forTests{-1};

}  // namespace

int StartupStandardError() {
    if (const int set = g_forTests.load(); set >= 0) return set;
    return g_startupCopy >= 0 ? g_startupCopy : STDERR_FILENO;
}

void SayOnStartupStandardError(const std::string& line) {
    const int fd = StartupStandardError();
    std::size_t written = 0;
    while (written < line.size()) {
        const ssize_t n = write(fd, line.data() + written, line.size() - written);
        // Zero ends the loop as well as an error, since retrying without progress could spin
        // forever.
        if (n <= 0) return;
        written += static_cast<std::size_t>(n);
    }
}

void SetStartupStandardErrorForTests(int descriptor) { g_forTests.store(descriptor); }

}  // namespace platform
