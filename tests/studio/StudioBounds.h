// How long a person run waits at most for what it waits on, the same in every run. Each wait ends as soon as its
// condition holds, so a bound only says when a run gives up: these are far above what an idle machine takes and
// leave room for a machine whose every core is busy with other work (a loaded machine starts a Qt program, or
// answers a ping, many times slower than an idle one).
#pragma once

namespace studiotest {

// A window shown, drawn, given the keyboard or gone; a ping answered; a menu opened or closed; a program ended once
// asked to; a line of output.
inline constexpr int kWindowMs = 30000;
// A program started until its first window shows, or its restore of the last configuration has ended.
inline constexpr int kStartMs = 60000;
// A load of the connection manager's, or its look at the bus after a change, ended; a client's going seen by the
// daemon.
inline constexpr int kRestoreMs = 90000;

}  // namespace studiotest
