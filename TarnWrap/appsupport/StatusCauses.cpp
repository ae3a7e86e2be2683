#include "StatusCauses.h"

#include <cstdio>

#include "ETarnException.h"
#include "MacErrors.h"

namespace {

using VelmorTarn::StatusCause;

// Each cause says all that its status stands for where it reaches a person, not the one case met most.
constexpr StatusCause kStatusCauses[] = {
    // The enabler's own code for a failure it has no class for.
    {VelmorTarn::kTarnUnknownException, nullptr, "Unknown error."},
    {kIOReturnError, "kIOReturnError", "A driver or the FireWire network failed without saying why."},
    {kIOReturnNoMemory, "kIOReturnNoMemory", "Out of memory."},
    {kIOReturnNoResources, "kIOReturnNoResources", "Out of resources."},
    // No bus manager (the computer has no FireWire network), fewer than two devices to align, an entry gone.
    {kIOReturnNoDevice, "kIOReturnNoDevice", "There is no FireWire network, or no device on it to work with."},
    {kIOReturnBadArgument, "kIOReturnBadArgument", "A request had a bad argument."},
    {kIOReturnExclusiveAccess, "kIOReturnExclusiveAccess", "Another client holds the device or driver open."},
    {kIOReturnUnsupported, "kIOReturnUnsupported", "The request is not supported."},
    {kIOReturnCannotLock, "kIOReturnCannotLock",
     "A compare-and-swap on the bus found another value than the one expected."},
    {kIOReturnNotOpen, "kIOReturnNotOpen", "A device or driver was not open."},
    {kIOReturnBusy, "kIOReturnBusy", "A device or request was busy."},
    {kIOReturnTimeout, "kIOReturnTimeout", "A device did not answer in time."},
    {kIOReturnNotReady, "kIOReturnNotReady", "A device or request was not ready."},
    // The bus's resource manager had too few units, or a stream of the computer's asked for none.
    {kIOReturnNoBandwidth, "kIOReturnNoBandwidth",
     "There is not enough isochronous bandwidth on the bus, or a stream of the computer's carries nothing to take "
     "bandwidth for."},
    // The input phase finds no word-clock master; a reply (the daemon's, the stream device's) does not fit its buffer.
    {kIOReturnNoSpace, "kIOReturnNoSpace",
     "No device of the studio is its word-clock master, or an answer was larger than the room made for it."},
    {kIOReturnNotFound, "kIOReturnNotFound", "A device or object asked for was not found."},
    // The input phase's master or a device it aligns without a transporter (or the master without a clock output),
    // and the failures inside the FireWire layers and the daemon.
    {kIOReturnInternalError, "kIOReturnInternalError",
     "A device the word clock needs has no transporter or no clock output, or a part of the FireWire network "
     "failed inside."},
    {kIOFireWireBusReset, "kIOFireWireBusReset", "The FireWire bus was reset meanwhile."},
    {kFWBusyErr, "kFWBusyErr", "A device or the bus was busy."},
    {kFWGenerationErr, "kFWGenerationErr", "The FireWire bus was reset meanwhile."},
    {kFWNoChannelFreeErr, "kFWNoChannelFreeErr", "No isochronous channel is free on the bus."},
    {kFWChannelNotFreeErr, "kFWChannelNotFreeErr", "The isochronous channel asked for is taken."},
};

// The classic codes are small negative numbers, read as such; the platform's statuses are read in hexadecimal.
constexpr OSStatus kLargestClassicCode = 0xFFFF;

// Statuses are 32-bit values that travel sign-extended.
OSStatus statusOf(ETarnCode code) {
    return static_cast<OSStatus>(static_cast<UInt32>(static_cast<unsigned long>(code) & 0xFFFFFFFFUL));
}

}  // namespace

namespace VelmorTarn {

const StatusCause* knownStatus(ETarnCode code) {
    const OSStatus status = statusOf(code);
    for (const StatusCause& row : kStatusCauses) {
        if (row.status == status) return &row;
    }
    return nullptr;
}

std::string statusNumber(ETarnCode code) {
    const OSStatus status = statusOf(code);
    char text[16];
    if (status >= -kLargestClassicCode && status <= kLargestClassicCode) {
        std::snprintf(text, sizeof text, "%d", static_cast<int>(status));
    } else {
        std::snprintf(text, sizeof text, "0x%08X", static_cast<UInt32>(status));
    }
    return text;
}

std::string causeOfStatus(ETarnCode code) {
    if (const StatusCause* known = knownStatus(code)) return known->cause;
    return "The FireWire network answered with the code " + statusNumber(code) + ".";
}

}  // namespace VelmorTarn
