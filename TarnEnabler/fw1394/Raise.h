// Raising a failure: the exception object is built here and its code thrown as a number.
#pragma once

#include "ETarnException.h"

namespace fw1394 {

template <class Exception>
[[noreturn]] void Raise() {
    Exception error;
    VelmorTarn::throwOSStatusByETarnException(&error);
}

}  // namespace fw1394
