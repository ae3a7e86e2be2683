// How much of a nickname each device keeps. A device holds its nickname in a register of its own, as the bytes the
// enabler gives it (the name's UTF-8), cut where the register ends: a longer name comes back shortened, and a cut
// inside a character comes back damaged. The patchbay says so before it writes such a name.
#pragma once

#include <cstddef>
#include <string>

// The bytes of a nickname the device of these vendor and model ID texts keeps whole.
std::size_t TarnNicknameBytes(const char* vendorID, const char* modelID);
// True when the nickname fits the device; otherwise an alert says how much longer it is than the device keeps,
// before anything changes, so that the person can shorten it.
bool TarnNicknameFits(const std::string& nickname, const char* vendorID, const char* modelID);
