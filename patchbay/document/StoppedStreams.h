// What a bus change stopped, as the patchbay tells it: after a bus reset every connected device takes its channels
// and bandwidth again, and another bus client may have taken the room first (or a device did not answer). Those
// streams stop; the wrapper takes them down (WrapTakeDownStoppedStreams: each device disconnected from all its peers,
// the whole network where the computer's own streams stopped), and the document reads the network back, so that its
// panels show no cable that no longer runs.
#pragma once

#include <string>
#include <vector>

#include "TarnWrap.h"

class CTarnAppMgr;

struct StoppedStreamsText {
    std::string message;      // a line per cause, naming the devices whose streams stopped
    std::string explanation;  // the devices no longer connected, and where the bus had no room, what can be done
};

// The devices of the wrapper's list (WrapGetStoppedStreams) named as their boxes name them in the document's model
// (the computer as its node), their GUIDs where names read alike.
StoppedStreamsText TellStoppedStreamsText(const std::vector<WrapStoppedStream>& streams, const CTarnAppMgr& document);
