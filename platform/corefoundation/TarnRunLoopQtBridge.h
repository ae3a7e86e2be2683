// Programs with windows sit in Qt's event loop, but IOKit notifications, bus changes and CF timers arrive on the
// main thread's CFRunLoop. This bridge services that run loop from inside Qt's loop, so notifications arrive while
// a program is in `exec()` or in a nested modal loop, as they would on the Mac.
#pragma once

// Call once on the main thread after the QCoreApplication (or QApplication) exists; the bridge ends with it.
// Calling it again does nothing.
void TarnCFRunLoopServiceFromQt();
