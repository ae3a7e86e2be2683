// Why a program cannot work with the computer's FireWire network, once its service failed to make the bus manager
// (enumerateAndCreateBusManagers threw) or made none. Every program that starts the service asks here and tells
// its person the cause in its own words, so that the programs sharing one studio agree on what they say.
#pragma once

#include <string>

#include "MacTypes.h"

namespace VelmorTarn {

enum class NetworkTroubleKind {
    // No cause this side can name: the program says what it says of any failure to start.
    Unknown,
    // Another program holds the network: the computer's stream device, which serves one program at a time, would
    // not open for this one because another client has it open (its exclusive-access status behind the 1015).
    HeldElsewhere,
    // The computer's stream device failed otherwise (the 1015 of any other call of it, or of its lookup): the
    // detail says what failed and the status it answered, in a sentence of its own.
    StreamDeviceFailed,
    // The machine has no FireWire network because its studio's file could not be read; the detail names the file
    // and the fault.
    StudioFileUnreadable,
};

struct NetworkTrouble {
    NetworkTroubleKind kind = NetworkTroubleKind::Unknown;
    std::string detail;
};

// What the service threw while it made the bus manager: the enabler's code, or kNoFailure when it threw nothing.
constexpr ETarnCode kNoFailure = 0;
NetworkTrouble networkTrouble(ETarnCode failure);

// Where the trouble is StudioFileUnreadable: the file and the fault its detail names, apart, for a program that puts
// them in its own words (a path may hold ": " itself); both empty otherwise.
struct StudioFileRefusal {
    std::string file;
    std::string fault;
};
StudioFileRefusal studioFileRefusal();

}  // namespace VelmorTarn
