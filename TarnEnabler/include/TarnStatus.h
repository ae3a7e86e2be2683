// The enabler's own statuses: what the FireWire access layer, the transporters and the device model return
// besides the platform's codes. Plug-ins return them too. The platform's statuses are in MacErrors.h.
#pragma once

#include "MacTypes.h"

// Transporter and configuration-ROM codes, small negative numbers in the classic Mac OS manner.
enum : OSStatus {
    kTarnDeviceNotOurs = -17,  // device is under another computer's control
    kTarnBadConfigROM = -206,  // configuration ROM cannot be parsed
    kTarnNoSuchUnit = -21,     // no acceptable unit directory in the ROM
    kTarnBadState = -18,       // a request the current state does not allow
    kTarnNameReadOnly = -33,   // a name string that cannot be written
};

// Device model codes.
enum : OSStatus {
    kTarnStreamNotFound = 4098,           // no such stream, sequence or sub-sequence of the computer
    kTarnDeviceUnusable = 4103,           // device has no transporter, or its plugs cannot be built
    kTarnNoComputerStream = 4104,         // the computer has no stream with that isochronous id
    kTarnDeviceNotOpen = 4109,            // device not open
    kTarnClockPlugChannelFixed = 0x1003,  // an output clock plug's channel is its stream's; another was asked
    kTarnClockPlugNoSequence = 0x110B,    // a clock plug carries no sequence; only 0 is accepted
};

// Bus manager and device codes.
enum : OSStatus {
    kTarnNoPlugContainer = 4098,         // a device has no plug container of that type
    kTarnNoConnectionGeneration = 4106,  // the device model keeps no connection generation
};

// FireWire access layer codes.
enum : OSStatus {
    kTarnStaleBandwidthGeneration = 4611,  // bandwidth change asked in a bus generation that has passed
};
