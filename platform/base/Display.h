// Whether a program with windows has a display to open them on: Qt's platform chosen outright (offscreen in tests),
// or an X11 or Wayland display. A program without one says so and ends with kNoDisplayExitStatus.
#pragma once

namespace platform {

inline constexpr int kNoDisplayExitStatus = 2;

bool HasDisplay();

}  // namespace platform
