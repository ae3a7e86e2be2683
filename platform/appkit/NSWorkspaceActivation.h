// Activating a running application, as the workspace does when asked to launch one that runs already: its windows
// on this process's X display come to the front, in the order they lay among themselves, and the front one that
// takes the keyboard gets it. Where no window manager runs, nobody else would raise them or give them the keyboard;
// where one runs and supports it, it is asked to activate that window (_NET_ACTIVE_WINDOW) as well.
#pragma once

#include <sys/types.h>

// False when nothing was activated: no X display can be reached (or the stand-in was built without libxcb), or the
// process shows no window there.
bool TarnActivateApplicationWindows(pid_t pid);
