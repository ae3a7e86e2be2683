// CFRunLoop stand-in: one run loop per thread with sources and timers. Work queued to a source runs only when
// the run loop of the thread that added the source runs, as on the Mac. Timers follow the platform clock, so in
// virtual time a run of the loop with a timeout advances the clock instead of sleeping.
//
// Modes: a source or timer is added to a loop in one or more modes (named by their text), and a run of the loop
// in a mode handles only what was added in that mode; the others wait until a run in their mode. An item added in
// kCFRunLoopCommonModes runs in the default mode, the only common mode here. A run in a mode that holds nothing
// finishes at once, whatever the loop holds in other modes. Removing an item from one of its modes keeps it in
// the others; it leaves the loop with its last mode.
//
// Threads: any thread may signal a source, post work, wake or stop a loop; a loop runs only on its own thread.
// Callouts (perform, schedule, cancel, timer callouts) run without any lock held, so they may run the loop again,
// remove or release their own source, or add and remove others.
//
// Lifetime: a loop retains the sources and timers added to it. When a thread ends, its loop gives them up (each
// source's cancel is called) and is released; the main thread's loop lives as long as the process.
#pragma once

#include "CFBase.h"

using CFRunLoopRef = struct __CFRunLoop*;
using CFRunLoopSourceRef = struct __CFRunLoopSource*;
using CFRunLoopTimerRef = struct __CFRunLoopTimer*;
using CFRunLoopMode = CFStringRef;

extern const CFStringRef kCFRunLoopDefaultMode;
extern const CFStringRef kCFRunLoopCommonModes;

enum : SInt32 {
    kCFRunLoopRunFinished = 1,
    kCFRunLoopRunStopped = 2,
    kCFRunLoopRunTimedOut = 3,
    kCFRunLoopRunHandledSource = 4,
};

struct CFRunLoopSourceContext {
    CFIndex version;
    void* info;
    const void* (*retain)(const void* info);
    void (*release)(const void* info);
    CFStringRef (*copyDescription)(const void* info);
    Boolean (*equal)(const void* info1, const void* info2);
    CFHashCode (*hash)(const void* info);
    void (*schedule)(void* info, CFRunLoopRef rl, CFRunLoopMode mode);
    void (*cancel)(void* info, CFRunLoopRef rl, CFRunLoopMode mode);
    void (*perform)(void* info);
};

struct CFRunLoopTimerContext {
    CFIndex version;
    void* info;
    const void* (*retain)(const void* info);
    void (*release)(const void* info);
    CFStringRef (*copyDescription)(const void* info);
};
using CFRunLoopTimerCallBack = void (*)(CFRunLoopTimerRef timer, void* info);

CFRunLoopRef CFRunLoopGetCurrent();
CFRunLoopRef CFRunLoopGetMain();
// Runs the current thread's loop: due timers, then signalled sources (by order, then in the order added), until
// the time is up (kCFRunLoopRunTimedOut; 0 seconds handles what is pending once), a source was handled and
// returnAfterSourceHandled is set (kCFRunLoopRunHandledSource), the loop is stopped (kCFRunLoopRunStopped) or it
// holds no source and no timer (kCFRunLoopRunFinished). In virtual time it never sleeps: with nothing pending it
// moves the clock to the next timer or the end of the run.
SInt32 CFRunLoopRunInMode(CFRunLoopMode mode, CFTimeInterval seconds, Boolean returnAfterSourceHandled);
// Runs the current loop until it is stopped or holds nothing.
void CFRunLoopRun();
// Makes the innermost run of the loop return kCFRunLoopRunStopped; a loop that is not running returns at the
// start of its next run.
void CFRunLoopStop(CFRunLoopRef rl);
void CFRunLoopWakeUp(CFRunLoopRef rl);

// Version-0 sources: perform runs on the loop's thread after CFRunLoopSourceSignal.
CFRunLoopSourceRef CFRunLoopSourceCreate(CFAllocatorRef allocator, CFIndex order, CFRunLoopSourceContext* context);
// Copies the context the source was created with (info as returned by the context's retain).
void CFRunLoopSourceGetContext(CFRunLoopSourceRef source, CFRunLoopSourceContext* context);
// Marks the source for its perform and wakes the loops that hold it; a source signalled while in no loop is
// performed once it is added to one.
void CFRunLoopSourceSignal(CFRunLoopSourceRef source);
void CFRunLoopSourceInvalidate(CFRunLoopSourceRef source);
Boolean CFRunLoopSourceIsValid(CFRunLoopSourceRef source);
void CFRunLoopAddSource(CFRunLoopRef rl, CFRunLoopSourceRef source, CFRunLoopMode mode);
void CFRunLoopRemoveSource(CFRunLoopRef rl, CFRunLoopSourceRef source, CFRunLoopMode mode);
Boolean CFRunLoopContainsSource(CFRunLoopRef rl, CFRunLoopSourceRef source, CFRunLoopMode mode);

// Absolute time in seconds on the platform clock.
CFAbsoluteTime CFAbsoluteTimeGetCurrent();

// A timer first fires at fireDate, then every interval seconds (0 or less: once, after which it is invalid). A
// repeating timer that fell behind fires once and resumes at its next future multiple of the interval. A timer
// belongs to at most one loop.
CFRunLoopTimerRef CFRunLoopTimerCreate(CFAllocatorRef allocator, CFAbsoluteTime fireDate, CFTimeInterval interval,
                                       CFOptionFlags flags, CFIndex order, CFRunLoopTimerCallBack callout,
                                       CFRunLoopTimerContext* context);
void CFRunLoopAddTimer(CFRunLoopRef rl, CFRunLoopTimerRef timer, CFRunLoopMode mode);
void CFRunLoopRemoveTimer(CFRunLoopRef rl, CFRunLoopTimerRef timer, CFRunLoopMode mode);
void CFRunLoopTimerInvalidate(CFRunLoopTimerRef timer);
Boolean CFRunLoopTimerIsValid(CFRunLoopTimerRef timer);
