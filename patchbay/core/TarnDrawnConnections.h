// The audio and MIDI connections a document asks the network for, taken before Apply, and those of them the
// network did not make, with why, once the network has been read back into the document after Apply.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CTarnAppMgr;
class CTarnNodeList;

struct DrawnConnection {
    bool midi = false;
    const CTarnNodeList* from = nullptr;  // the device of the output
    std::uint32_t output = 0;             // the output's plug ID
    const CTarnNodeList* to = nullptr;    // the device of the input
    std::uint32_t input = 0;              // the input's plug ID
    std::string text;                     // "<device> <plug> -> <device> <plug>", as the person knows them
};

// Every audio and MIDI connection of the model, from the records of its inputs.
std::vector<DrawnConnection> DrawnConnections(const CTarnAppMgr& manager);

// The lines of the connections the model, read back from the network, does not hold: each "<connection>: <why>".
// The devices are known by their node lists, which the read-back fills in place (a template's too).
std::vector<std::string> ConnectionsNotMade(const CTarnAppMgr& readBack, const std::vector<DrawnConnection>& drawn);
