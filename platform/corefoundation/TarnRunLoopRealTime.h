// Stand-in extension: a run loop that serves work posted by other threads (a server's I/O thread) waits for that
// work in real time even while the platform clock is virtual, and never moves the clock itself; its timers fire
// once someone else has moved the clock past them. Every other loop moves virtual time while it waits.
#pragma once

#include "CFRunLoop.h"

void TarnRunLoopSetWaitsInRealTime(CFRunLoopRef rl, Boolean on);
