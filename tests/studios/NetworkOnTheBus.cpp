/*
 * Takes a snapshot of a simulated bus and tells two snapshots apart. The reading functions copy
 * register values, rates, outputs and the computer's streams out of the simulator into a plain
 * value, so a reading taken before an action can be held against one taken after it. Two
 * comparisons work on such pairs: one lists only the links that were lost, the other describes
 * changes as text for a failure message. Both take the earlier reading first, and neither touches
 * the network.
 */
#include "NetworkOnTheBus.h"

#include <algorithm>
#include <set>
#include <sstream>

#include "SimulatedDeviceRates.h"
#include "fwsim/devices/testnode/TestNodeModel.h"
#include "fwsim/testing/SimNetwork.h"

namespace tarn_test::studios {

std::map<std::uint64_t, UInt32> ratesKeptOnTheBus(fwsim::SimNetwork& net) {
    std::map<std::uint64_t, UInt32> rates;
    // The general rates go in first, so that a test node's own register, read in the loop below,
    // replaces any entry already there for its GUID.
    for (const auto& [guid, rate] : tarn_test::ratesOnTheDevices(net)) rates[guid] = rate;
    for (fwsim::Node* node : net.bus().nodes()) {
        // The cast gives null for a node without a model as well as for one of another kind, so
        // both are passed over here.
        if (auto* testNode = dynamic_cast<fwsim::TestNodeModel*>(node->model())) {
            rates[node->guid()] = testNode->sampleRate();
        }
    }
    return rates;
}

NetworkOnTheBus readNetworkOnTheBus(fwsim::SimNetwork& net) {
    NetworkOnTheBus reading;
    reading.bandwidthAvailable = net.irm().bandwidthAvailable();
    reading.channelsAvailableHi = net.irm().channelsAvailableHi();
    reading.channelsAvailableLo = net.irm().channelsAvailableLo();
    reading.rates = ratesKeptOnTheBus(net);
    for (fwsim::Node* node : net.bus().nodes()) {
        if (node->model() == nullptr) continue;
        // Indexing creates the entry even for a node that holds nothing. It is erased again below,
        // so that an idle node is absent from the map and never present with an empty list, which
        // would make two otherwise equal readings differ.
        auto& held = reading.outputs[node->guid()];
        for (const fwsim::Transmission& stream : node->model()->holding()) held.emplace_back(stream.channel, stream.units);
        if (held.empty()) reading.outputs.erase(node->guid());
    }
    for (const auto& [handle, stream] : net.streamDevice().isochStreams()) {
        reading.computerStreams.emplace_back(stream.channel, stream.input, stream.audioCount, stream.midiCount,
                                             stream.speed, stream.sampleRate);
    }
    return reading;
}

std::vector<std::string> NetworkOnTheBus::linksGone(const NetworkOnTheBus& before, const NetworkOnTheBus& after,
                                                    const std::set<std::uint64_t>& devices) {
    std::vector<std::string> gone;
    for (const std::uint64_t guid : devices) {
        const auto was = before.outputs.find(guid);
        // A device with no output in the earlier reading had no link to lose.
        if (was == before.outputs.end()) continue;
        const auto is = after.outputs.find(guid);
        for (const auto& [channel, units] : was->second) {
            // Only the channel decides whether an output still runs. With (3, 100) before, (3,
            // 200) after counts as running, while (4, 100) after reports the output on channel 3
            // as gone.
            const bool runs = is != after.outputs.end() &&
                              std::any_of(is->second.begin(), is->second.end(),
                                          [channel = channel](const auto& stream) { return stream.first == channel; });
            if (runs) continue;
            std::ostringstream said;
            // The base stays set on the stream, so it goes back to decimal before the channel:
            // channel 10 would otherwise read "a".
            said << "the output of " << std::hex << guid << std::dec << " on channel " << channel;
            gone.push_back(said.str());
        }
    }
    // A stream by its channel, direction and sequences.
    const auto linkOf = [](const auto& stream) {
        // Speed and sample rate are left out, so a stream that comes back at another rate still
        // counts as the same link.
        return std::make_tuple(std::get<0>(stream), std::get<1>(stream), std::get<2>(stream), std::get<3>(stream));
    };
    // A multiset keeps equal links apart by count. Each match below uses up one entry: of two
    // equal streams before and one after, the first finds its partner and the second is reported
    // gone.
    std::multiset<std::tuple<UInt32, bool, UInt32, UInt32>> held;
    for (const auto& stream : after.computerStreams) held.insert(linkOf(stream));
    for (const auto& stream : before.computerStreams) {
        const auto found = held.find(linkOf(stream));
        if (found != held.end()) {
            held.erase(found);
            continue;
        }
        const auto& [channel, input, audio, midi] = linkOf(stream);
        gone.push_back(std::string("the computer's ") + (input ? "input" : "output") + " stream on channel " +
                       std::to_string(channel) + " (" + std::to_string(audio) + " audio and " + std::to_string(midi) +
                       " MIDI sequences)");
    }
    return gone;
}

std::string NetworkOnTheBus::difference(const NetworkOnTheBus& before, const NetworkOnTheBus& after) {
    std::ostringstream said;
    if (before.bandwidthAvailable != after.bandwidthAvailable) {
        said << "\n  units free: " << before.bandwidthAvailable << " before, " << after.bandwidthAvailable << " after";
    }
    if (before.channelsAvailableHi != after.channelsAvailableHi ||
        before.channelsAvailableLo != after.channelsAvailableLo) {
        said << std::hex << "\n  channels free: " << before.channelsAvailableHi << " " << before.channelsAvailableLo
             << " before, " << after.channelsAvailableHi << " " << after.channelsAvailableLo << " after" << std::dec;
    }
    const auto outputsOf = [](const NetworkOnTheBus& reading, std::uint64_t guid) {
        std::string text;
        const auto found = reading.outputs.find(guid);
        // Matches how a reading leaves out idle nodes: no entry means no output.
        if (found == reading.outputs.end()) return std::string("none");
        for (const auto& [channel, units] : found->second) {
            text += "channel " + std::to_string(channel) + " " + std::to_string(units) + " units; ";
        }
        return text;
    };
    // The GUIDs of both readings are merged, so an output that only started or only stopped is
    // shown too, against "none".
    std::map<std::uint64_t, bool> guids;
    for (const auto& entry : before.outputs) guids[entry.first] = true;
    for (const auto& entry : after.outputs) guids[entry.first] = true;
    for (const auto& [guid, unused] : guids) {
        const std::string was = outputsOf(before, guid);
        const std::string is = outputsOf(after, guid);
        if (was != is) said << "\n  the outputs of " << std::hex << guid << std::dec << ": " << was << " before, " << is << " after";
    }
    if (before.rates != after.rates) {
        for (const auto& [guid, rate] : after.rates) {
            const auto was = before.rates.find(guid);
            // A device without a rate in the earlier reading is shown with 0 before.
            if (was == before.rates.end() || was->second != rate) {
                said << "\n  the rate of " << std::hex << guid << std::dec << ": "
                     << (was == before.rates.end() ? 0u : was->second) << " before, " << rate << " after";
            }
        }
    }
    // The comparison covers every field and the order, but the message gives only counts. One
    // stream that changed its speed reads "1 before, 1 after, or changed".
    if (before.computerStreams != after.computerStreams) {
        said << "\n  the computer's streams: " << before.computerStreams.size() << " before, "
             << after.computerStreams.size() << " after, or changed";
    }
    const std::string text = said.str();
    return text.empty() ? "(none)" : text;
}

}  // namespace tarn_test::studios
