// Why a load could not reach a device: a device that does not answer fails a load with ETarnCommsException (1002),
// and so does a bus reset that overtakes it (a cable plugged in, a device rebooting), which frees every isochronous
// resource and ends the devices' claims. The service names the device the load could not reach, where it knows it
// (ItCMS::getOffendingDevice), and tells here whether a bus reset was the cause, so that every program says both.
#pragma once

namespace VelmorTarn {

class ItCMS;

// Whether the service's last apply of a configuration (a load, or a put-back after one) failed because a bus reset
// overtook it. Read before anything else is applied: the next apply answers for itself. False for a service of
// another class than the enabler's own.
bool busResetInterruptedTheLoad(ItCMS& service);

}  // namespace VelmorTarn
