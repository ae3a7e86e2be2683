// The exception class of each enabler failure code. The enabler lets most failures travel as a plain code; a
// program that reports them to a person raises the code's class again to get its text.
#pragma once

#include "MacTypes.h"

namespace VelmorTarn {

class ITarnDevice;

// Throws a new exception of the class of a code from 1002 to 1022; codes 1020 and 1022 name the device. Any other
// code re-throws the exception being handled, or, outside a handler, throws the code itself as an ETarnCode.
[[noreturn]] void throwETarnExceptionByOSStatus(ETarnCode status, ITarnDevice* device);

}  // namespace VelmorTarn
