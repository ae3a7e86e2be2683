// Atomic counters with a full memory barrier, for the COM reference counts; and whether the process runs natively.
#pragma once

#include "MacTypes.h"

namespace tarnasync {

// The new value.
SInt32 InterlockedIncrement(SInt32* value);
SInt32 InterlockedDecrement(SInt32* value);
// The value before the addition.
SInt32 InterlockedExchangeAdd(SInt32* value, SInt32 addend);

// Asked of the system once per process ("sysctl.proc_native"); a system without the entry runs natively. Any
// other failure answers false and is asked again next time.
bool IsProcNative();

}  // namespace tarnasync
