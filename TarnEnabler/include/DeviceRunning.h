// Whether a device streams, as the device itself says: whether it sends is read from the device's own registers (a
// KSV's running ports, an HB7-family device's or a VTR08's TX control) at every question, whatever connections say
// and whatever the program last did. A stopped device keeps the channels its registers name, and another bus client
// may hold those channels: only the device tells whether it sends on them. A device stopped behind the program's
// back (by another program, by its own firmware) says so, and one that does not answer says nothing.
#pragma once

#include "MacTypes.h"

namespace VelmorTarn {

class ITarnDevice;

// A transporter whose IsRunning may answer from what its own Start and Stop last did (the HB7 family and the VTR08
// keep that memo, and answer from it while their caching mode for getters is on) offers this as well: whether the
// device sends now, at the cost of one read of the register that says it and no write. The memo, and what IsRunning
// answers, stay as they were: the read only answers. A read that fails returns its status, `sending` left false.
class IDeviceSendingReader {
public:
    virtual OSStatus ReadSendingFromDevice(bool* sending) = 0;

protected:
    virtual ~IDeviceSendingReader();
};

// noErr with `running` set to what the device says for that direction (true for input): its output read from its
// registers as above; its input as its transporter's IsRunning answers it (the HB7 family's and the VTR08's from
// their memo, with the caching mode on). Otherwise the status that kept the device from saying, `running` left
// false: the read's or the transporter's, or 4103 where there is no transporter to ask (a placeholder) or the
// device cannot be driven now (it left the bus, its defaults are being recovered).
OSStatus deviceSaysRunning(ITarnDevice& device, bool input, bool* running);

// Whether the device's output may be transmitting on what this program started, as far as the program knows without
// a word to the device: the output runs by the program's count, or its start took the channels and the stop that
// followed went unanswered (the device went away, its network fell silent). Once the network has fallen silent, these
// are the outputs the program left running. False for a device without a transporter (a placeholder).
bool outputMayTransmit(ITarnDevice& device);

}  // namespace VelmorTarn
