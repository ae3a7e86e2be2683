/*
 * Checks three environment variables in turn; one set to an empty string counts as not set.
 */
#include "Display.h"

#include <cstdlib>
#include <initializer_list>

namespace platform {

bool HasDisplay() {
    for (const char* variable : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') return true;
    }
    return false;
}

}  // namespace platform
