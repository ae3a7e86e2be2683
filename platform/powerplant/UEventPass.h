// One pass of the event loop, as modal loops and the application's ProcessNextEvent make it: pending window
// events, then time for repeaters and idlers. With a person at the screen a pass waits for the next event (a
// timer wakes it at least every 20 ms); without one (tests, screenshots) it never waits.
#pragma once

#include "PPTypes.h"

void TarnPPEventPass();
