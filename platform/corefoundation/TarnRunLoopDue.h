// Stand-in extension: a run loop that is serviced from inside another event loop (the main thread's, from Qt's
// loop: TarnRunLoopQtBridge.h) hears when it has something to do, so the other loop sleeps until then instead of
// looking again and again.
#pragma once

#include "CFRunLoop.h"

// Called when the loop became due or its next timer may have moved: a source it holds was signalled (or added
// while signalled), it was woken or stopped, or a timer was added to it. The call comes on the thread that did
// that, any thread, with no lock of the run loop held; it should only hand the news on (post, never run the loop).
// A null callback ends it. One callback per loop.
using TarnCFRunLoopDueCallBack = void (*)(CFRunLoopRef rl);
void TarnCFRunLoopSetDueCallBack(CFRunLoopRef rl, TarnCFRunLoopDueCallBack callback);

// When the loop's earliest timer in the mode fires next (absolute time, as CFAbsoluteTimeGetCurrent, which is
// small here: the platform clock starts at 0), or FALSE when the mode holds no timer.
Boolean TarnCFRunLoopGetNextTimerFireDate(CFRunLoopRef rl, CFRunLoopMode mode, CFAbsoluteTime* date);
