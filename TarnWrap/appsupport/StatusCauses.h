// What a status the enabler reports without a class of its own means to a person. Most failures travel as the
// enabler's codes 1002 to 1022, whose classes give their texts (EnablerExceptions.h); a load can also end with a
// status of the platform's (the input phase finds no word-clock master, a bus reset, a device that does not
// answer), which the programs say as its cause, or at least by its number: never nothing, never by ending.
#pragma once

#include <string>

#include "MacTypes.h"

namespace VelmorTarn {

// A sentence: the status's cause where it is known ("No device of the studio is its word-clock master."), else
// "The FireWire network answered with the code " and its number (in decimal for the classic codes, else as eight
// hexadecimal digits) and a full stop.
std::string causeOfStatus(ETarnCode code);

}  // namespace VelmorTarn
