// The names the device model gives its plug type and data type codes.
#pragma once

#include <string>

#include "MacTypes.h"

namespace tarn_model {

// A plug's own name of its type: "Audio", "MIDI", "SYTClock", "Void", else "???".
std::string plugTypeString(UInt32 plugType);
// A device's name of a plug type: "Audio", "MIDI", "Clock", "<No type>", else empty.
std::string devicePlugTypeName(UInt32 plugType);
// "IEC60958", "Raw", "MIDI", "SYTClock", else "???".
std::string plugDataTypeString(UInt32 dataType);

}  // namespace tarn_model
