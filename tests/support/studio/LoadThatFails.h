// A configuration's text that names, wherever it names one device, a GUID no bus holds: a load of it disconnects
// the network and fails, as a load fails when a device of its network has left (the commonest reason), with every
// device of the network still on the bus. The tests of the put-back that follows start from it.
//
//   const std::string load = namingAnAbsentDevice(configuration(), kGuidB, kAbsentGuid);
#pragma once

#include <sstream>
#include <string>

#include "MacTypes.h"

namespace tarn_test {

inline std::string namingAnAbsentDevice(std::string configuration, UInt64 named, UInt64 absent) {
    const auto hex = [](UInt64 guid) {
        std::ostringstream text;
        text << std::hex << guid;
        return text.str();
    };
    const std::string from = hex(named);
    const std::string to = hex(absent);
    for (std::size_t at = configuration.find(from); at != std::string::npos; at = configuration.find(from, at + to.size()))
        configuration.replace(at, from.size(), to);
    return configuration;
}

}  // namespace tarn_test
