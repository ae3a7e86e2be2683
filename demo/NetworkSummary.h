// A snapshot of a live network for people to read and for the demo to compare: the devices with their plugs,
// the connections, the word-clock master and the sample rate.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "MacTypes.h"

namespace VelmorTarn {
class ITarnBusManager;
}

namespace demo {

struct DeviceLine {
    UInt64 guid = 0;
    std::string name;
    bool computer = false;
    bool placeholder = false;
    // Plugs by direction (0 output, 1 input) and kind (audio, MIDI, word clock).
    unsigned plugs[2][3] = {};
};

struct ConnectionLine {
    UInt64 sourceGuid = 0;
    std::string source;          // device and plug, as people read them
    std::string sourceEndpoint;  // the plug's unique stream endpoint id, which a restore gives back
    UInt64 destinationGuid = 0;
    std::string destination;
    std::string destinationEndpoint;
    std::string kind;

    // The same connection: same ends by device and endpoint id, same kind.
    bool sameAs(const ConnectionLine& other) const;
};

struct NetworkSummary {
    std::vector<DeviceLine> devices;
    std::vector<ConnectionLine> connections;  // sorted, each once, from its source
    UInt64 clockMasterGuid = 0;
    std::string clockMaster;  // "(none)" without a master
    UInt32 sampleRate = 0;

    static NetworkSummary of(VelmorTarn::ITarnBusManager& busManager);
    void print(std::FILE* out, const std::string& title) const;
    // What differs from another snapshot, one line each; empty when the connections, the clock master and the
    // rate are the same.
    std::vector<std::string> differencesFrom(const NetworkSummary& other) const;
};

}  // namespace demo
