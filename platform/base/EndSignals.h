// The signals that ask a program to end: SIGTERM (a logout, a shutdown, `kill`), SIGINT (Ctrl-C in its terminal) and
// SIGHUP (its terminal closed). Left to the system's default, each would end a program with windows at once, without
// its teardown: the connections it made would outlive it in its hand-off file, and nothing it keeps at Quit would be
// kept. A program hears them instead and ends as its person's Quit ends it.
#pragma once

#include <functional>

namespace platform {

// From now on SIGTERM, SIGINT and SIGHUP call `heard` on the event loop of the calling thread (the GUI thread, once
// its QCoreApplication exists), once for the signals that arrived since the loop last heard them; one the program
// was started ignoring (`nohup`, a shell's background job) stays ignored. The handler only
// writes a byte to a pipe, which is safe in a signal handler; the loop reads the pipe and calls `heard`, which asks
// the program's own Quit. A later call replaces `heard`.
void HearEndSignals(std::function<void()> heard);

// While one lives (they nest), the end signals wait: those that arrive meanwhile are heard once the last has gone.
// For the moment a program takes in what its windows were given before it shows an alert, which the end is to close
// once it shows rather than be held up by it.
class StEndSignalsWait {
public:
    StEndSignalsWait();
    ~StEndSignalsWait();
    StEndSignalsWait(const StEndSignalsWait&) = delete;
    StEndSignalsWait& operator=(const StEndSignalsWait&) = delete;
};

}  // namespace platform
