// Carbon event-loop timers and Delay. An event loop is a thread's CFRunLoop: the main thread's is serviced from
// Qt's loop (TarnRunLoopQtBridge.h), so timers fire while a program sits in exec(), and in virtual time a test
// runs the loop to move the clock to the next timer.
#pragma once

#include "CFRunLoop.h"
#include "CarbonTypes.h"
#include "MacErrors.h"

using EventLoopRef = struct OpaqueEventLoopRef*;
using EventLoopTimerRef = struct OpaqueEventLoopTimerRef*;
using EventTimerInterval = double;  // seconds

constexpr EventTimerInterval kEventDurationSecond = 1.0;
constexpr EventTimerInterval kEventDurationMillisecond = kEventDurationSecond / 1000;
constexpr EventTimerInterval kEventDurationNoWait = 0.0;
constexpr EventTimerInterval kEventDurationForever = -1.0;

using EventLoopTimerProcPtr = void (*)(EventLoopTimerRef timer, void* userData);
using EventLoopTimerUPP = EventLoopTimerProcPtr;
inline EventLoopTimerUPP NewEventLoopTimerUPP(EventLoopTimerProcPtr proc) { return proc; }

EventLoopRef GetCurrentEventLoop();
EventLoopRef GetMainEventLoop();

// Fires after fireDelay seconds (kEventDurationForever: not until SetEventLoopTimerNextFireTime), then every
// interval seconds (0: once). The timer stays installed until removed;
// a fired one-shot timer can be armed again with SetEventLoopTimerNextFireTime. paramErr for a null loop,
// procedure or outTimer.
OSStatus InstallEventLoopTimer(EventLoopRef inEventLoop, EventTimerInterval inFireDelay, EventTimerInterval inInterval,
                               EventLoopTimerUPP inTimerProc, void* inTimerData, EventLoopTimerRef* outTimer);
OSStatus RemoveEventLoopTimer(EventLoopTimerRef inTimer);
// The next firing, that many seconds from now; kEventDurationForever stops the timer until set again.
OSStatus SetEventLoopTimerNextFireTime(EventLoopTimerRef inTimer, EventTimerInterval inNextFire);

// Waits numTicks sixtieths of a second on the platform clock; finalTicks (when not null) receives TickCount.
void Delay(UInt32 numTicks, UInt32* finalTicks);
