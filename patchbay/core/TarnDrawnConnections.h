// The audio and MIDI connections a model holds, taken before something changes it (Apply, a change of a device's
// rate or channels), and those of them the model no longer holds afterwards, with why. Each end is known by what survives a read-back: its device's GUID and
// its plug's ID, not the node list, which a read-back may free and make anew.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CTarnAppMgr;

struct DrawnEnd {
    std::uint64_t guid = 0;  // the device's GUID (the computer's node has 0)
    std::uint32_t plug = 0;  // the plug's ID
    std::string device;      // the device as the person knows it
};

struct DrawnConnection {
    bool midi = false;
    DrawnEnd from;     // the output's end
    DrawnEnd to;       // the input's end
    std::string text;  // "<device> <plug> -> <device> <plug>", as the person knows them
};

// Every audio and MIDI connection of the model, from the records of its inputs.
std::vector<DrawnConnection> DrawnConnections(const CTarnAppMgr& manager);

// The lines of the connections the model, read back from the network, does not hold: each "<connection>: <why>"
// (a device not on the network, a plug it does not have, or the network's own refusal). A device that took a live
// device's GUID since (a template) is followed to it.
std::vector<std::string> ConnectionsNotMade(const CTarnAppMgr& readBack, const std::vector<DrawnConnection>& drawn);

// The lines of the connections the model no longer holds after an edit rebuilt a device's plugs (a change of its
// rate or channels): each "<connection>: <why>", why being the plug its device no longer has.
std::vector<std::string> ConnectionsRemoved(const CTarnAppMgr& manager, const std::vector<DrawnConnection>& drawn);

// One caution alert: the message, then each line on a line of its own (as many as the alert holds, and how many more
// there are); nothing when there are no lines.
void TellConnections(short message, const std::vector<std::string>& lines);
