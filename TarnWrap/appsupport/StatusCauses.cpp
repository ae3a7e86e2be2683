#include "StatusCauses.h"

#include <cstdio>

#include "ETarnException.h"
#include "MacErrors.h"

namespace {

struct StatusRow {
    OSStatus status;
    const char* cause;
};

constexpr StatusRow kPlatformCauses[] = {
    // The enabler's own code for a failure it has no class for.
    {VelmorTarn::kTarnUnknownException, "Unknown error."},
    {kIOReturnNoSpace, "No device of the studio is its word-clock master."},
    {kIOReturnInternalError, "The FireWire network reported an internal error."},
    {kIOReturnNoDevice, "There is no device on the FireWire network to connect."},
    {kIOReturnTimeout, "A device did not answer in time."},
    {kIOReturnNoBandwidth, "There is not enough isochronous bandwidth on the bus."},
    {kFWNoChannelFreeErr, "No isochronous channel is free on the bus."},
    {kIOFireWireBusReset, "The FireWire bus was reset meanwhile."},
    {kFWGenerationErr, "The FireWire bus was reset meanwhile."},
};

// The classic codes are small negative numbers, read as such; the platform's statuses are read in hexadecimal.
constexpr OSStatus kLargestClassicCode = 0xFFFF;

}  // namespace

namespace VelmorTarn {

std::string causeOfStatus(ETarnCode code) {
    // Statuses are 32-bit values that travel sign-extended.
    const auto status = static_cast<OSStatus>(static_cast<UInt32>(static_cast<unsigned long>(code) & 0xFFFFFFFFUL));
    for (const StatusRow& row : kPlatformCauses) {
        if (row.status == status) return row.cause;
    }
    char text[80];
    if (status >= -kLargestClassicCode && status <= kLargestClassicCode) {
        std::snprintf(text, sizeof text, "The FireWire network answered with the code %d.", static_cast<int>(status));
    } else {
        std::snprintf(text, sizeof text, "The FireWire network answered with the code 0x%08X.",
                      static_cast<UInt32>(status));
    }
    return text;
}

}  // namespace VelmorTarn
