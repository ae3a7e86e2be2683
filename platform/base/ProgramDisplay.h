// Whether a program with windows has somewhere to open them, and what it answers when it has not.
#pragma once

#include <cstdlib>

namespace platform {

// The exit status of a program with windows started where no display exists.
constexpr int kNoDisplayExitStatus = 2;

// True when Qt has a platform to open windows on: X11, Wayland, or one named outright (offscreen in tests).
inline bool HasDisplay() {
    for (const char* variable : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') return true;
    }
    return false;
}

}  // namespace platform
