// The routing a scenario file may give its studio: the optional "patch" section (format and example in
// fwsim/README.md). Without one the demo makes its own patch (StudioPatch.h).
#pragma once

#include <string>
#include <vector>

#include "MacTypes.h"

namespace demo {

// One end of a connection: a device's plug by GUID and number (from 1, among the device's plugs of that kind
// and direction), or a new stream of the computer with the name the patch gives it.
struct PatchEnd {
    bool computer = false;
    UInt64 guid = 0;
    unsigned plug = 0;
    std::string name;  // the computer's stream
};

struct PatchConnection {
    UInt32 plugType = 0;  // audio or MIDI
    PatchEnd from;
    PatchEnd to;
    std::string where;  // "FILE: patch.connections[2]", for messages
};

struct PatchSection {
    bool given = false;       // the scenario has a patch section
    std::string source;       // the scenario file, for messages
    UInt32 rate = 0;          // 0: the bus manager's rate stays
    UInt64 clockMaster = 0;   // 0: the demo chooses
    std::vector<PatchConnection> connections;
};

// The section of the scenario file; an empty section when the file has none. A section that does not follow
// the format throws std::runtime_error naming the file and the entry ("FILE: patch.connections[1].to.plug: ...").
PatchSection readPatchSection(const std::string& scenarioFile);

}  // namespace demo
