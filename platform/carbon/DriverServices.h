// The kernel's time base: mach absolute time and its conversion to nanoseconds. Here absolute time counts
// nanoseconds of the platform clock (virtual time in tests), so the conversion keeps the value.
#pragma once

#include "MacTypes.h"

UInt64 mach_absolute_time();
Nanoseconds AbsoluteToNanoseconds(AbsoluteTime absoluteTime);
