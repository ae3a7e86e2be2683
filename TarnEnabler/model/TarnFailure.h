// The model raises through the enabler's one raise helper.
#pragma once

#include "ETarnException.h"

namespace tarn_model {

using VelmorTarn::raise;

// A non-zero transporter status means the device could not be reached or refused the request.
inline void raiseOnStatus(OSStatus status) { VelmorTarn::raiseOnStatus(status); }

}  // namespace tarn_model
