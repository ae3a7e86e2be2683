// One pass of the event loop, as modal loops and the application's ProcessNextEvent make it: pending window
// events, then time for repeaters and idlers. With a person at the screen a pass sleeps until the next event (a
// window event, a notification or timer of the main run loop); while idlers or repeaters are installed it waits
// no longer than a null event's interval, as WaitNextEvent's sleep time. Without a person (tests, screenshots)
// it never waits.
#pragma once

#include "PPTypes.h"

void TarnPPEventPass();

// The longest a pass with a person waits while periodicals are installed, in milliseconds.
constexpr int kTarnPPNullEventIntervalMs = 100;
