// Qt cannot carry an exception out of its event loop, yet the application ends with its start-up warning when a
// failure that no command handles escapes a slot or a timer. Every slot and timer body runs through
// runGuarded: a failure that escapes it is kept and ends the event loop, and the code after exec() raises it
// again (rethrowEscapedFailure) where the start-up warning catches it.
#pragma once

#include <functional>

// Runs work; an exception that leaves it is kept (the first one only) and the event loop is told to end.
void runGuarded(const std::function<void()>& work);
// Throws the kept failure, once; does nothing when none was kept.
void rethrowEscapedFailure();
