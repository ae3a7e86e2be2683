// Event Manager stand-in. There is no user here, so no user events exist: WaitNextEvent only lets the current
// thread's run loop run (notifications, completions, timers) and always reports a null event. TickCount counts
// sixtieths of a second on the platform clock, so it follows virtual time in tests.
#pragma once

#include "CarbonTypes.h"

using EventKind = UInt16;
using EventMask = UInt16;
using EventModifiers = UInt16;

enum : EventKind { nullEvent = 0 };
enum : EventMask { everyEvent = 0xFFFF };

struct EventRecord {
    EventKind what;
    UInt32 message;
    UInt32 when;  // TickCount at the event
    Point where;
    EventModifiers modifiers;
};

// Ticks (1/60 s) since the platform clock started; wraps after 2^32 ticks, as on the Mac.
UInt32 TickCount();

// Runs the current thread's run loop until a source has been handled or sleepTicks have passed, then returns false
// and, when event is not null, stores a null event in it. The mask and the mouse region change nothing. With
// nothing to run, the call still lasts its sleep. In virtual time a call that handles nothing lasts at least one
// tick, as a real call takes time: a loop that pumps with no sleep until TickCount moves on still ends.
Boolean WaitNextEvent(EventMask mask, EventRecord* event, UInt32 sleepTicks, RgnHandle mouseRgn);
