// A run of steps that all run, reporting the first one that failed.
#pragma once

#include "MacTypes.h"

struct FirstFailure {
    OSStatus status = 0;
    // Keeps s when nothing failed before; true while nothing has failed.
    bool take(OSStatus s) {
        if (status == 0) status = s;
        return status == 0;
    }
};
