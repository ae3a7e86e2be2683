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

// Both directions: input stops first, then output; after `change`, input restarts when it ran and
// `restartInput()` agrees, then output when it ran. The change's status wins; a failed input restart is
// reported after a successful change and leaves output stopped; a failed output restart is reported after a
// successful change.
template <class Change, class RestartInput>
OSStatus CGenericTransporter::WithStreamsStopped(Change&& change, RestartInput&& restartInput) {
    bool outputRuns = false;
    bool inputRuns = false;
    if (OSStatus status = IsRunning(false, &outputRuns); status != noErr) return status;
    if (OSStatus status = IsRunning(true, &inputRuns); status != noErr) return status;
    if (inputRuns) {
        if (OSStatus status = Stop(true); status != noErr) return status;
    }
    if (outputRuns) {
        if (OSStatus status = Stop(false); status != noErr) {
            if (inputRuns) Start(true);
            return status;
        }
    }
    OSStatus status = change();
    if (inputRuns && restartInput()) {
        const OSStatus restart = Start(true);
        if (restart != noErr && status == noErr) return restart;
    }
    if (outputRuns) {
        const OSStatus restart = Start(false);
        if (status == noErr) status = restart;
    }
    return status;
}
