// Whose session a process is in, as the Mac keeps each person's applications apart: the user who runs it, the X
// display it shows its windows on and the simulated studio it works on. The workspace lists, and brings to the
// front instead of starting, only the applications of the session it runs in itself.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

// The simulated network a process works on: the daemon's that TARN_SIM_SOCKET names, or, with the variable unset or
// empty, a network of the process's own, which no other process shares.
struct TarnWorkspaceStudio {
    struct File {
        dev_t device = 0;
        ino_t inode = 0;
        bool operator==(const File&) const = default;
    };

    // The process whose own network it is; 0 for a daemon's.
    pid_t ownNetworkOf = 0;
    // The daemon's socket as an absolute path without ".", ".." or symbolic links, a relative TARN_SIM_SOCKET read
    // against the process's working folder.
    std::string socket;
    // The socket file, when it exists.
    std::optional<File> file;
};

struct TarnWorkspaceSession {
    uid_t user = 0;
    std::string display;  // DISPLAY, empty for none
    TarnWorkspaceStudio studio;

    // This process's session: its user and its environment as it is now.
    static TarnWorkspaceSession current();
    // Another process's session: its user, the environment it was started with and its working folder now; none
    // when it has gone or its environment cannot be read (a process of another user).
    static std::optional<TarnWorkspaceSession> ofProcess(pid_t pid);
};

// Whether two processes work on one studio: the same process's own network, or the same socket file of a daemon.
// Where either socket file is missing nothing shows they share one, and only the same path counts.
bool TarnSameWorkspaceStudio(const TarnWorkspaceStudio& a, const TarnWorkspaceStudio& b);

// Whether two sessions are one: the same user, the same display (":1", ":1.0" and "unix:1" name one) and the same
// studio.
bool TarnSameWorkspaceSession(const TarnWorkspaceSession& a, const TarnWorkspaceSession& b);
