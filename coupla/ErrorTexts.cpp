/*
 * Builds warning text from a caught exception; translateFailureOf puts the device's name before
 * translateException's text for two resource failures only.
 */
#include "ErrorTexts.h"

#include "ETarnException.h"

namespace VelmorTarn {

std::string translateException(std::exception& e) {
    // The pointer cast gives null for other types instead of throwing, so those fall through to
    // their what() text.
    if (const auto* failure = dynamic_cast<const ETarnException*>(&e)) return failure->getDescription();
    return std::string("Unknown error (") + e.what() + ").";
}

std::string deviceNamed(const std::string& label) { return "Device '" + label + "'"; }

std::string translateFailureOf(std::exception& e, const std::string& device) {
    const bool noResources = dynamic_cast<const ETarnDeviceNoResources*>(&e) != nullptr ||
                             dynamic_cast<const ETarnNoIsochChannels*>(&e) != nullptr;
    if (!noResources) return translateException(e);
    return deviceNamed(device) + "\n " + translateException(e);
}

}  // namespace VelmorTarn
