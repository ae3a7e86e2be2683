// Stand-in extension: queue one piece of work on a run-loop source from any thread. The work runs, in the order
// it was posted, on the thread whose run loop holds the source, when that loop runs. This is how the simulated
// kernel delivers notifications and completions, as Mach messages do on the Mac.
#pragma once

#include <functional>

#include "CFRunLoop.h"

// Creates a source whose only job is to run posted work. Release it with CFRelease after removing it.
CFRunLoopSourceRef TarnRunLoopPostSourceCreate();
// Queues work on the source and wakes its run loop. Work that is still queued when the source is removed from its
// loop or invalidated is dropped, as is work posted to an invalidated source; work posted while a valid source is
// in no loop (not yet added, or removed) waits until it is added, as messages wait on a port. A post source is
// meant for one loop: removing it from any loop drops what is queued.
void TarnRunLoopSourcePost(CFRunLoopSourceRef source, std::function<void()> work);
