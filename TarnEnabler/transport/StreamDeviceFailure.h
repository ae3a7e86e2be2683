// What made the computer's transporter fail with the enabler's 1015: which call of the stream device (or of the
// IOKit lookup that finds it) failed, and the status it answered. The transporter raises every 1015 through here, so
// that whoever meets the code later can tell another program holding the network (the stream device would not open
// for this one: exclusive access, as the device serves one client at a time) from a failure of the device itself.
#pragma once

#include <optional>
#include <string>

#include "MacTypes.h"

namespace VelmorTarn {

struct StreamDeviceFailure {
    // The call as the stream device's interface names it ("open", "createAudioDevice"), or, where no call answered,
    // what is missing ("no stream device serves its FireWire interface").
    std::string call;
    // What the call answered; kIOReturnSuccess where none answered.
    IOReturn status = 0;

    // Whether the device refused to open because another client has it open.
    bool heldElsewhere() const;
    // The failure as a person reads it: what failed and the status it answered.
    std::string text() const;
};

// Notes the failure as the last one of this process.
void noteStreamDeviceFailure(const char* call, IOReturn status);
// Notes it, then raises 1015.
[[noreturn]] void raiseStreamDeviceFailure(const char* call, IOReturn status);
// The failure behind the last 1015 the transporter raised in this process, if it raised any.
std::optional<StreamDeviceFailure> lastStreamDeviceFailure();

}  // namespace VelmorTarn
