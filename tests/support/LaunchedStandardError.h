// What the programs started by `launch` write on standard error, read where this program's standard error went
// when it started (a pipe stands in for it) while its own goes to /dev/null, as the enabler's service leaves it.
// Reads until the last writer closes the pipe (the launched programs ended) or the bound passes.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "StartupStandardError.h"

struct LaunchedSaid {
    bool launched = false;
    std::string said;
};

inline LaunchedSaid SaidByLaunchedPrograms(const std::function<bool()>& launch, int boundMs = 10000) {
    LaunchedSaid result;
    int started[2];
    if (pipe2(started, O_CLOEXEC) != 0) return result;
    platform::SetStartupStandardErrorForTests(started[1]);
    const int saved = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    dup2(null, STDERR_FILENO);
    result.launched = launch();
    dup2(saved, STDERR_FILENO);
    close(saved);
    close(null);
    platform::SetStartupStandardErrorForTests(-1);
    close(started[1]);
    char buffer[256];
    pollfd ready{started[0], POLLIN, 0};
    while (poll(&ready, 1, boundMs) > 0) {
        const ssize_t n = read(started[0], buffer, sizeof buffer);
        if (n <= 0) break;
        result.said.append(buffer, static_cast<std::size_t>(n));
    }
    close(started[0]);
    return result;
}
