// Stand-in extension: a run loop on a worker thread that, in virtual time, waits for the clock instead of moving
// it. By default a run with nothing pending moves the virtual clock to its next timer or its end, which suits the
// thread that drives a test. A worker's loop that did so would race the clock ahead of the test; a loop that
// follows the clock waits until work comes or another thread (the test's sleep, run or advance) has moved the
// clock to its next timer or its end. Real time is not affected.
#pragma once

#include "CFRunLoop.h"

void TarnCFRunLoopSetFollowsClock(CFRunLoopRef rl, Boolean follows);

// For tests in virtual time: blocks until every loop that follows the clock has caught up with it (it has run,
// nothing is pending or due in the mode it runs in, and it waits for the clock or is between runs), so the effects of a
// bus message or of moving the clock can be observed without racing the worker. FALSE when a follower did not
// settle within a generous real-time limit.
Boolean TarnCFRunLoopWaitForFollowers();
