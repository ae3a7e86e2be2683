// What the simulated bus shows of the streams on it, for tests that judge a network put back or left as it was: the
// isochronous resource manager's registers, the channels each device's registers say it sends on, and the channel
// and direction of each of the computer's streams (its stream device's).
//
//   const BusView before = busViewOf(net());
//   ... a load fails and the network is put back ...
//   EXPECT_EQ(busViewOf(net()), before);
#pragma once

#include <map>
#include <ostream>
#include <set>
#include <utility>

#include "MacTypes.h"
#include "fwsim/testing/SimNetwork.h"

namespace tarn_test {

struct BusView {
    UInt32 bandwidth = 0;
    UInt32 channelsHi = 0;
    UInt32 channelsLo = 0;
    std::map<UInt64, std::set<UInt8>> sent;  // by device GUID
    std::multiset<std::pair<bool, UInt32>> computerStreams;  // input, channel
    bool operator==(const BusView&) const = default;
};

inline void PrintTo(const BusView& view, std::ostream* out) {
    *out << "bandwidth " << view.bandwidth << " channels " << std::hex << view.channelsHi << ' ' << view.channelsLo
         << std::dec << "; sent";
    for (const auto& [guid, channels] : view.sent) {
        *out << ' ' << std::hex << guid << std::dec << ':';
        for (UInt8 channel : channels) *out << ' ' << unsigned{channel};
    }
    *out << "; computer";
    for (const auto& [input, channel] : view.computerStreams) *out << (input ? " in " : " out ") << channel;
}

inline BusView busViewOf(fwsim::SimNetwork& net) {
    BusView view;
    view.bandwidth = net.irm().bandwidthAvailable();
    view.channelsHi = net.irm().channelsAvailableHi();
    view.channelsLo = net.irm().channelsAvailableLo();
    for (fwsim::Node* node : net.bus().nodes()) {
        if (node->model() == nullptr) continue;
        for (const fwsim::Transmission& t : node->model()->transmitting()) view.sent[node->guid()].insert(t.channel);
    }
    for (const auto& [handle, stream] : net.streamDevice().isochStreams())
        view.computerStreams.insert({stream.input, stream.channel});
    return view;
}

}  // namespace tarn_test
