// What the computer sends a device, read from the simulated kernel's stream device: for every input of the device
// that is connected to one of the computer's plugs, where the stream device sends that plug (found by the plug's
// name: the channel of the output stream that carries its audio stream or MIDI plug, the sequence it fills there,
// MIDI coming after the stream's audio, and its MIDI port), and where the device receives it, as the caller reads
// that off the device.
//
//   for (const Sent& sent : sentTo(net().streamDevice(), device(kGuidA), receivedAt)) {
//       EXPECT_EQ(sent.senders, 1u) << sent.input;
//       EXPECT_EQ(sent.received, sent.sent) << sent.input;
//   }
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "ITarnDevice.h"
#include "ITarnPlug.h"
#include "fwsim/kernel/StreamDevice.h"

namespace tarn_test {

// A channel, the sequence of the stream on it, and the MIDI port of that sequence (0 for audio).
struct Reception {
    UInt32 channel = 0;
    UInt32 sequence = 0;
    UInt32 port = 0;
    bool operator==(const Reception&) const = default;
    auto operator<=>(const Reception&) const = default;
};
inline void PrintTo(const Reception& at, std::ostream* out) {
    *out << "channel " << at.channel << " sequence " << at.sequence << " port " << at.port;
}

struct Sent {
    std::string input;        // the device plug's name
    std::size_t senders = 0;  // output streams of the stream device with the computer plug's name
    Reception sent;           // the last of them
    Reception received;
};

// Where the stream device sends the computer's plug of that name; MIDI when the plug carries MIDI, whatever its
// plug type.
inline std::vector<Reception> sentFor(const fwsim::StreamDevice& streams, const std::string& name, bool midi) {
    std::vector<Reception> found;
    auto at = [&](bool input, UInt32 stream, UInt32 sequence, UInt32 port) {
        const auto isoch = streams.isochStreams().find(stream);
        if (input || isoch == streams.isochStreams().end() || isoch->second.input) return;
        found.push_back({isoch->second.channel, (midi ? isoch->second.audioCount : 0) + sequence, port});
    };
    if (midi) {
        for (const auto& [ref, plug] : streams.midiPlugs())
            if (plug.name == name) at(plug.input, plug.isochStream, plug.sequence, plug.subSequence);
    } else {
        for (const auto& [ref, stream] : streams.audioStreams())
            if (stream.name == name) at(stream.input, stream.isochStream, stream.sequenceId, 0);
    }
    return found;
}

// Every audio and MIDI input of the device connected to the computer, in the device's plug order;
// receivedAt(input) reads where the device receives it.
template <class ReceivedAt>
std::vector<Sent> sentTo(const fwsim::StreamDevice& streams, VelmorTarn::ITarnDevice* device, ReceivedAt receivedAt) {
    std::vector<Sent> sent;
    std::vector<VelmorTarn::ITarnPlug*> plugs;
    device->getPlugs(plugs);
    for (VelmorTarn::ITarnPlug* input : plugs) {
        const UInt32 type = input->getPlugType();
        if (!input->isDestination() || (type != VelmorTarn::kPlugTypeAudio && type != VelmorTarn::kPlugTypeMIDI))
            continue;
        std::vector<VelmorTarn::ITarnPlug*> peers;
        input->getConnections(peers);
        for (VelmorTarn::ITarnPlug* peer : peers) {
            if (!peer->getParentDevice()->isStreamingDriver()) continue;
            const std::vector<Reception> places =
                sentFor(streams, peer->getNickName(), peer->getDataType() == VelmorTarn::kDataTypeMIDI);
            sent.push_back({input->getPlugName(), places.size(), places.empty() ? Reception{} : places.back(),
                            receivedAt(input)});
        }
    }
    return sent;
}

}  // namespace tarn_test
