// Raising the enabler's failures the enabler's way: the exception object lives on the raiser's stack and its
// code travels as an ETarnCode.
#pragma once

#include "ETarnException.h"

namespace tarn_model {

template <class Exception>
[[noreturn]] void raise() {
    Exception failure;
    VelmorTarn::throwOSStatusByETarnException(&failure);
}

// A non-zero transporter status means the device could not be reached or refused the request.
inline void raiseOnStatus(OSStatus status) {
    if (status != 0) raise<VelmorTarn::ETarnCommsException>();
}

}  // namespace tarn_model
