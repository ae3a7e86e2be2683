// What the streams on a simulated bus hold, read off the devices and the computer's stream device alone: each
// device's running output (its channel, and the units its registers record for it), the computer's output streams
// (their channels, held while the streams exist, and while its audio or MIDI device runs the units their packets
// need, worked out from IEEE 1394's allocation unit), and what another bus client holds. After every bus reset
// settles, the isochronous resource manager's registers must show exactly that taken: a stream that runs
// unreserved shows as units or a channel free, one given back twice or another's given back as more free.
//
//   EXPECT_EQ(takenOnTheBus(net()), whatRuns(net(), other));
#pragma once

#include <ostream>
#include <set>
#include <vector>

#include "AllocationUnits.h"
#include "MacTypes.h"
#include "fwsim/testing/SimNetwork.h"

namespace fwsim {
inline void PrintTo(const Transmission& stream, std::ostream* out) {
    *out << "channel " << unsigned{stream.channel} << ", " << stream.units << " units";
}
}  // namespace fwsim

namespace tarn_test {

struct BusTaken {
    UInt32 units = 0;
    std::set<UInt32> channels;
    bool operator==(const BusTaken&) const = default;
};

inline void PrintTo(const BusTaken& taken, std::ostream* out) {
    *out << taken.units << " units, channels";
    for (UInt32 channel : taken.channels) *out << ' ' << channel;
}

// What another bus client holds from the start and after every reset.
struct OtherClient {
    std::set<UInt32> channels;
    UInt32 units = 0;
};

// What the resource manager's registers show taken.
inline BusTaken takenOnTheBus(fwsim::SimNetwork& net) {
    BusTaken taken;
    taken.units = fwsim::IsochResourceManager::kInitialBandwidth - net.irm().bandwidthAvailable();
    for (UInt8 channel = 0; channel < fwsim::IsochResourceManager::kChannelCount; ++channel)
        if (!net.irm().channelFree(channel)) taken.channels.insert(channel);
    return taken;
}

// IEEE 1394 speed in Mbit/s of the stream device's speed code.
inline int megabitsOf(UInt32 speedCode) { return 100 << speedCode; }

// The data blocks in a packet of the computer's streams: a SYT interval, 8 up to 48 kHz, 16 at 88.2 and 96 kHz.
inline int blocksAt(UInt32 rate) { return rate > 48000 ? 16 : 8; }

// The units an output stream of the computer needs: its overhead, then the quadlets of a packet at its speed.
inline UInt32 computerUnits(const fwsim::StreamDevice::IsochStream& stream) {
    return static_cast<UInt32>(studios::allocationUnits(megabitsOf(stream.speed), static_cast<int>(stream.overhead),
                                                        static_cast<int>(stream.audioCount + stream.midiCount),
                                                        blocksAt(stream.sampleRate)));
}

inline bool computerSends(const fwsim::StreamDevice& streams) {
    for (const auto& [handle, device] : streams.audioDevices())
        if (device.running) return true;
    for (const auto& [handle, device] : streams.midiDevices())
        if (device.running) return true;
    return false;
}

// What is sent on the bus now: each device's streams as its registers show them, in the order of the nodes, then
// the computer's output streams while it sends, with the units their packets need.
inline std::vector<fwsim::Transmission> sentOnTheBus(fwsim::SimNetwork& net) {
    std::vector<fwsim::Transmission> sent;
    for (fwsim::Node* node : net.bus().nodes()) {
        if (node->model() == nullptr) continue;
        for (const fwsim::Transmission& stream : node->model()->transmitting()) sent.push_back(stream);
    }
    const fwsim::StreamDevice& streams = net.streamDevice();
    if (!computerSends(streams)) return sent;
    for (const auto& [handle, stream] : streams.isochStreams()) {
        if (stream.input) continue;
        sent.push_back({static_cast<UInt8>(stream.channel), computerUnits(stream)});
    }
    return sent;
}

// What runs: each device's streams as its registers show them, the computer's output streams, the other client.
inline BusTaken whatRuns(fwsim::SimNetwork& net, const OtherClient& other = {}) {
    BusTaken runs{other.units, other.channels};
    for (fwsim::Node* node : net.bus().nodes()) {
        if (node->model() == nullptr) continue;
        for (const fwsim::Transmission& sent : node->model()->holding()) {
            runs.channels.insert(sent.channel);
            runs.units += sent.units;
        }
    }
    const fwsim::StreamDevice& streams = net.streamDevice();
    const bool sends = computerSends(streams);
    for (const auto& [handle, stream] : streams.isochStreams()) {
        if (stream.input) continue;
        runs.channels.insert(stream.channel);
        if (sends) runs.units += computerUnits(stream);
    }
    return runs;
}

}  // namespace tarn_test
