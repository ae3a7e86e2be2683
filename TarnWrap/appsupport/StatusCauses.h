// What a status the enabler reports without a class of its own means to a person. Most failures travel as the
// enabler's codes 1002 to 1022, whose classes give their texts (EnablerExceptions.h); a load can also end with a
// status of the platform's (the input phase finds no word-clock master, a bus reset, a device that does not
// answer), which the programs say as its cause, or at least by its number: never nothing, never by ending. Every
// program reads the one table (StatusCauses.cpp), so a status means the same wherever it is said; a cause names
// everything its status stands for here, since the same status comes from more than one place (the input phase's
// missing word-clock master and an answer too large for its buffer are both kIOReturnNoSpace).
#pragma once

#include <string>

#include "MacTypes.h"

namespace VelmorTarn {

// A status the table knows: its name in the platform's headers (null for the enabler's own 1001) and its cause.
struct StatusCause {
    OSStatus status;
    const char* name;
    const char* cause;
};

// The table's row for the status; null when it has none.
const StatusCause* knownStatus(ETarnCode code);

// The status as its number is read: in decimal for the classic codes and the enabler's ("-18", "1015"), else as
// eight hexadecimal digits ("0xE00002D8").
std::string statusNumber(ETarnCode code);

// A sentence: the status's cause where it is known ("No device of the studio is its word-clock master, or ..."),
// else "The FireWire network answered with the code " and its number and a full stop.
std::string causeOfStatus(ETarnCode code);

}  // namespace VelmorTarn
