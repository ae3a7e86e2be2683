// Whose session a process is in, as the Mac keeps each person's applications apart: the user who runs it, the X
// display it shows its windows on and the simulated studio it joins (TARN_SIM_SOCKET). The workspace lists, and
// brings to the front instead of starting, only the applications of the session it runs in itself.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

struct TarnWorkspaceSession {
    uid_t user = 0;
    std::string display;  // DISPLAY, empty for none
    std::string studio;   // TARN_SIM_SOCKET, empty for none

    // This process's session: its user and its environment as it is now.
    static TarnWorkspaceSession current();
    // Another process's session: its user and the environment it was started with; none when it has gone or its
    // environment cannot be read (a process of another user).
    static std::optional<TarnWorkspaceSession> ofProcess(pid_t pid);
};

// Whether two sessions are one: the same user, the same display (":1", ":1.0" and "unix:1" name one) and the same
// studio (none for both counts as the same).
bool TarnSameWorkspaceSession(const TarnWorkspaceSession& a, const TarnWorkspaceSession& b);
