// Programs with windows sit in Qt's event loop, but IOKit notifications, bus changes and CF timers arrive on the
// main thread's CFRunLoop. This bridge services that run loop from inside Qt's loop, so notifications arrive while
// a program is in `exec()` or in a nested modal loop, as they would on the Mac. It polls nothing: a signalled
// source or a wake-up of the run loop gets its turn at the next turn of Qt's loop, a CF timer at its fire date, and
// with nothing due the program sleeps.
#pragma once

// Call once on the main thread after the QCoreApplication (or QApplication) exists; the bridge ends with it.
// Calling it again does nothing.
void TarnCFRunLoopServiceFromQt();

// How many turns Qt's loop has given the run loop so far in this process (for tests and measurements).
unsigned long long TarnCFRunLoopQtBridgeTurns();

// While one of these lives (on the main thread; they nest), Qt's loop gives the run loop no turn: a window that
// waits inside a draw to come on screen runs no timer, notification or bus callback meanwhile. What became due
// gets its turn at Qt's next turn after the last one ends.
class TarnCFRunLoopQtTurnsHeld {
public:
    TarnCFRunLoopQtTurnsHeld();
    ~TarnCFRunLoopQtTurnsHeld();
    TarnCFRunLoopQtTurnsHeld(const TarnCFRunLoopQtTurnsHeld&) = delete;
    TarnCFRunLoopQtTurnsHeld& operator=(const TarnCFRunLoopQtTurnsHeld&) = delete;
};
