// The one text a warning window shows for a failure: the enabler reports failures as its exception classes or as
// plain codes; a code from 1002 to 1022 is first raised again as its class (EnablerExceptions.h).
#pragma once

#include <exception>
#include <string>

#include "EnablerExceptions.h"

namespace VelmorTarn {

// The class's description for an enabler exception; for any other, "Unknown error (" what() ").".
std::string translateException(std::exception& e);

// How a warning names the device its text is about: "Device '" label "'".
std::string deviceNamed(const std::string& label);

// The text of a failed join of a device to the computer or a failed load: one refused for want of isochronous
// channels or bandwidth names the device whose streams found no room (the device being joined, a device of the
// configuration, or the computer), as the enabler's clock and rate texts name theirs ("Device '" name "'", a line
// break, a blank, the description); any other failure reads as translateException gives it.
std::string translateFailureOf(std::exception& e, const std::string& device);

}  // namespace VelmorTarn
