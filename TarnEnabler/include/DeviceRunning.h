// Whether a device streams, as the device itself says: its transporter reads the device's own registers (a KSV's
// running ports, an HB7-family device's or a VTR08's TX control), whatever connections say. A stopped device keeps
// the channels its registers name, and another bus client may hold those channels: only the device tells whether it
// sends on them.
#pragma once

#include "MacTypes.h"

namespace VelmorTarn {

class ITarnDevice;

// noErr with `running` set to what the device's transporter reads for that direction (true for input). Otherwise
// the status that kept the device from saying, `running` left false: the transporter's, or 4103 where there is no
// transporter to ask (a placeholder) or the device cannot be driven now (it left the bus, its defaults are being
// recovered).
OSStatus deviceSaysRunning(ITarnDevice& device, bool input, bool* running);

}  // namespace VelmorTarn
