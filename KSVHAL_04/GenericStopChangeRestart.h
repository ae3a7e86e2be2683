// CGenericTransporter: a setting the device takes only on stopped output streams is changed with them
// stopped, and they start again only when they ran.
#pragma once

#include "CGenericTransporter.h"
#include "MacErrors.h"

template <class Change>
OSStatus CGenericTransporter::WithOutputStopped(Change&& change) {
    bool running = false;
    if (OSStatus status = IsRunning(false, &running); status != noErr) return status;
    if (running) {
        if (OSStatus status = Stop(false); status != noErr) return status;
    }
    OSStatus status = change();
    if (running) {
        const OSStatus restart = Start(false);
        if (status == noErr) status = restart;
    }
    return status;
}
