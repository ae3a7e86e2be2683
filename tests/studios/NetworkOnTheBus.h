// The first bus of a studio as the simulator holds it, read without the programs: the resource manager's registers,
// each node's running outputs as its own registers record them (channel and units), the rate each device's
// registers keep, and the computer's streams on the kernel's stream device. Two readings compare equal exactly when
// nothing of that changed in between: an action refused before it touched the network leaves the reading as it was.
// Links are read there too: a device's output that runs on a channel, and the computer's stream on it.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "MacTypes.h"

namespace fwsim {
class SimNetwork;
}

namespace tarn_test::studios {

struct NetworkOnTheBus {
    UInt32 bandwidthAvailable = 0;
    UInt32 channelsAvailableHi = 0;
    UInt32 channelsAvailableLo = 0;
    // By GUID: each stream its output holds, as (channel, units).
    std::map<std::uint64_t, std::vector<std::pair<UInt32, UInt32>>> outputs;
    std::map<std::uint64_t, UInt32> rates;
    // The computer's streams: (channel, input, audio sequences, MIDI sequences, speed code, rate), in handle order.
    std::vector<std::tuple<UInt32, bool, UInt32, UInt32, UInt32, UInt32>> computerStreams;

    bool operator==(const NetworkOnTheBus&) const = default;
    // Where two readings part, said for a failure's message ("(none)" where they do not).
    static std::string difference(const NetworkOnTheBus& before, const NetworkOnTheBus& after);
    // The links of the devices named that a later reading no longer shows: each output of such a device that no
    // longer runs on its channel, and each stream the computer held that it no longer holds on its channel, in its
    // direction, with its sequences (whatever speed it now goes at); a line each, none where every one stays.
    static std::vector<std::string> linksGone(const NetworkOnTheBus& before, const NetworkOnTheBus& after,
                                              const std::set<std::uint64_t>& devices);
};

NetworkOnTheBus readNetworkOnTheBus(fwsim::SimNetwork& net);

// The rate each device of the first bus runs at as its registers keep it (SimulatedDeviceRates.h), a test node's
// the rate a program last set in its own register, by GUID.
std::map<std::uint64_t, UInt32> ratesKeptOnTheBus(fwsim::SimNetwork& net);

}  // namespace tarn_test::studios
