// What a device kept of a name a configuration gave it, as every program tells the person after a load: the name cut
// short, or not the name at all. A device keeps so many bytes of a name (NicknameRegisters.h), and its transporter
// cuts a longer one after its last whole character that fits, so what it keeps then begins the name given. A device
// with no name register of the user's (a test node) goes on by its own name, as does one that did not take the name:
// what it keeps is not the beginning of the name given, whatever its length.
#pragma once

#include <string>

namespace nicknames {

inline bool KeptCutShort(const std::string& given, const std::string& kept) {
    return !kept.empty() && kept.size() < given.size() && given.compare(0, kept.size(), kept) == 0;
}

}  // namespace nicknames
