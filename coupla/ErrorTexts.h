// The one text a warning window shows for a failure: the enabler reports failures as its exception classes or as
// plain codes; a code from 1002 to 1022 is first raised again as its class (EnablerExceptions.h).
#pragma once

#include <exception>
#include <string>

#include "EnablerExceptions.h"

namespace VelmorTarn {

// The class's description for an enabler exception; for any other, "Unknown error (" what() ").".
std::string translateException(std::exception& e);

}  // namespace VelmorTarn
