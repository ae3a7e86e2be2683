// The rate a device runs at now, as the menu application asks it: what the device answers, 0 when it cannot tell.
#pragma once

#include "ITarnDevice.h"
#include "MacTypes.h"

inline UInt32 runningRateOf(VelmorTarn::ITarnDevice& device) {
    try {
        return device.getSampleRate();
    } catch (...) {
        return 0;
    }
}
