// The notice after a bus change that stopped streams: after a bus reset every connected device takes its channels
// and bandwidth again, and another bus client may have taken the room first (or a device did not answer). Those
// streams stop, and the bus container disconnects their devices (every device, where the computer's own streams
// stopped). The person hears which streams stopped and why, and which devices are no longer connected.
#pragma once

#include <string>

#include "CTarnCMBusContainer.h"

// A line for each cause naming the devices whose streams it stopped, as the manager names devices ("the computer"
// for the computer's own streams), a line naming the devices disconnected for them, and, where the bus had no room,
// what the person can do. Empty when nothing stopped.
std::string stoppedStreamsNotice(const VelmorTarn::StoppedStreams& stopped, CTarnCMBusContainer& container);
