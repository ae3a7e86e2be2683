// What the computer hears of a device, read from the simulated kernel's stream device: for every output of the
// device that is connected to one of the computer's plugs, where the device sends it (the output's channel and
// the place it reports in its stream: the audio sequence, or the MIDI port) and where the stream device listens
// for the computer's plug (found by the plug's name: the channel of the input stream that carries its audio
// stream or MIDI plug, and its place there).
//
//   for (const Heard& heard : heardFrom(net().streamDevice(), device(kGuidA))) {
//       EXPECT_EQ(heard.listeners, 1u) << heard.output;
//       EXPECT_EQ(heard.listened, heard.sent) << heard.output;
//   }
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "ITarnDevice.h"
#include "ITarnPlug.h"
#include "fwsim/kernel/StreamDevice.h"

namespace tarn_test {

// A channel and a place in the stream on it.
struct StreamPlace {
    UInt32 channel = 0;
    UInt32 place = 0;
    bool operator==(const StreamPlace&) const = default;
};
inline void PrintTo(const StreamPlace& at, std::ostream* out) {
    *out << "channel " << at.channel << " place " << at.place;
}

struct Heard {
    std::string output;  // the device plug's name
    StreamPlace sent;
    std::size_t listeners = 0;  // input streams of the stream device with the computer plug's name
    StreamPlace listened;       // the last of them
};

// Where the stream device listens for the computer's plug of that name and type.
inline std::vector<StreamPlace> listenedFor(const fwsim::StreamDevice& streams, const std::string& name,
                                            UInt32 plugType) {
    std::vector<StreamPlace> found;
    auto at = [&](bool input, UInt32 stream, UInt32 place) {
        const auto isoch = streams.isochStreams().find(stream);
        if (input && isoch != streams.isochStreams().end() && isoch->second.input)
            found.push_back({isoch->second.channel, place});
    };
    if (plugType == VelmorTarn::kPlugTypeMIDI) {
        for (const auto& [ref, plug] : streams.midiPlugs())
            if (plug.name == name) at(plug.input, plug.isochStream, plug.subSequence);
    } else {
        for (const auto& [ref, stream] : streams.audioStreams())
            if (stream.name == name) at(stream.input, stream.isochStream, stream.sequenceId);
    }
    return found;
}

// Where the device sends an output: its channel and the place it reports.
inline StreamPlace sentFrom(VelmorTarn::ITarnPlug* output) {
    const bool midi = output->getPlugType() == VelmorTarn::kPlugTypeMIDI;
    return {output->getIsochChannel(), midi ? output->getSubsequenceNumber() : output->getSequenceNumber()};
}

// Every audio and MIDI output of the device connected to the computer, in the device's plug order.
inline std::vector<Heard> heardFrom(const fwsim::StreamDevice& streams, VelmorTarn::ITarnDevice* device) {
    std::vector<Heard> heard;
    std::vector<VelmorTarn::ITarnPlug*> plugs;
    device->getPlugs(plugs);
    for (VelmorTarn::ITarnPlug* output : plugs) {
        const UInt32 type = output->getPlugType();
        if (output->isDestination() || (type != VelmorTarn::kPlugTypeAudio && type != VelmorTarn::kPlugTypeMIDI))
            continue;
        std::vector<VelmorTarn::ITarnPlug*> peers;
        output->getConnections(peers);
        for (VelmorTarn::ITarnPlug* peer : peers) {
            if (!peer->getParentDevice()->isStreamingDriver()) continue;
            const std::vector<StreamPlace> listened = listenedFor(streams, peer->getNickName(), type);
            heard.push_back({output->getPlugName(), sentFrom(output), listened.size(),
                             listened.empty() ? StreamPlace{} : listened.back()});
        }
    }
    return heard;
}

}  // namespace tarn_test
