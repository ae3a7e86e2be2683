// Multiprocessing Services stand-in: message queues and tasks over standard threads.
//
// A queue carries messages of three pointer-sized words in the order they were sent; any thread may notify it and
// any thread may wait on it. A task is a thread that runs its entry function once; when the function returns, the
// task sends (terminationParameter1, terminationParameter2, the function's result) to its notification queue, if
// it has one. Tasks are never joined or killed from outside: the termination message is how their creator learns
// that they ended (a thread stuck in its own work cannot be ended safely, so there is no MPTerminateTask here).
//
// Durations are in milliseconds when positive and microseconds when negative; kDurationImmediate does not wait and
// kDurationForever waits without limit. Waits measure their time on the platform clock (platform::Clock), so in
// virtual time a waiter sees its time-out only when another thread moves the clock.
#pragma once

#include "CarbonTypes.h"
#include "MacErrors.h"

using MPQueueID = struct OpaqueMPQueueID*;
using MPTaskID = struct OpaqueMPTaskID*;
using TaskProc = OSStatus (*)(void* parameter);
using Duration = SInt32;
using ByteCount = UInt32;
using MPTaskOptions = UInt32;

enum : Duration {
    kDurationImmediate = 0,
    kDurationForever = 0x7FFFFFFF,
    kDurationMillisecond = 1,
    kDurationMicrosecond = -1,
};

enum : OSStatus {
    kMPDeletedErr = -29295,             // the queue was deleted while the caller waited on it
    kMPTimeoutErr = -29296,             // the time ran out before a message came
    kMPInsufficientResourcesErr = -29298,
    kMPInvalidIDErr = -29299,           // not a queue or task of this process
};

// True once the library can be used; always so here.
Boolean MPLibraryIsLoaded();

OSStatus MPCreateQueue(MPQueueID* queue);
// Waiters still blocked on the queue return kMPDeletedErr.
OSStatus MPDeleteQueue(MPQueueID queue);
OSStatus MPNotifyQueue(MPQueueID queue, void* param1, void* param2, void* param3);
// Takes the oldest message; a null out-pointer drops that word.
OSStatus MPWaitOnQueue(MPQueueID queue, void** param1, void** param2, void** param3, Duration timeout);

// Starts entry(parameter) on a thread of its own. The stack size and options are accepted and not used.
OSStatus MPCreateTask(TaskProc entry, void* parameter, ByteCount stackSize, MPQueueID notifyQueue,
                      void* terminationParameter1, void* terminationParameter2, MPTaskOptions options,
                      MPTaskID* task);
// The calling task's id; a thread that is no task gets an id of its own, as every thread is an MP task on the Mac.
MPTaskID MPCurrentTaskID();
