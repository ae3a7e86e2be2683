/*
 * Fails every lookup with ENOENT, leaving the caller's buffers and size untouched.
 */
#include "Sysctl.h"

#include <cerrno>

int sysctlbyname(const char*, void*, std::size_t*, void*, std::size_t) {
    errno = ENOENT;
    return -1;
}
