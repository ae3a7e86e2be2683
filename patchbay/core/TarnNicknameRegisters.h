// How much of a nickname each device keeps. A device holds its nickname in a register of its own, as the bytes the
// enabler gives it (the name's UTF-8), cut where the register ends: a longer name comes back shortened, and a cut
// inside a character comes back damaged. The patchbay says so before it writes such a name.
#pragma once

#include <string>

// True when the nickname fits the device of these vendor and model ID texts; otherwise an alert says how many
// bytes it takes and how many the device keeps, before anything changes, so that the person can shorten it.
bool TarnNicknameFits(const std::string& nickname, const char* vendorID, const char* modelID);
