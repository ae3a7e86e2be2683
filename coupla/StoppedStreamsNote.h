// The window after a bus change that stopped streams: after a bus reset every connected device takes its channels
// and bandwidth again, and another bus client may have taken the room first (or a device did not answer). Those
// devices stop, and the bus container disconnects them (every device, where the computer's own streams stopped). The
// person hears which streams stopped and why, and which devices are no longer connected, instead of finding links
// that no longer run.
#pragma once

#include <QString>

#include "BusChanges.h"

class ConnectionMenu;

struct StoppedStreamsNote {
    QString caption;
    QString text;  // empty: nothing to tell
};

// Empty when the bus change stopped nothing. Otherwise a line for each cause naming the devices whose streams it
// stopped (the computer as "Streaming Driver (Tarn Driver)"), a line naming the devices disconnected for them, and,
// where the bus had no room, what the person can do; each device named as the Devices menu names it.
StoppedStreamsNote stoppedStreamsNote(const VelmorTarn::StoppedStreams& stopped, ConnectionMenu& menu);
