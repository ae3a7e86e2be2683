// A device's GUID as every program writes it in its words to a person, beside the device's name: "GUID" and its
// sixteen lower-case hexadecimal digits, leading zeros kept, so that one device reads alike in every program
// ("QD4 (GUID 004c7e150000a023)"). Files keep their own forms (the connection manager's preferences, the
// configuration files); this is for words only.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

std::string GuidWords(std::uint64_t guid);

}  // namespace platform
