// Whether the isochronous resource manager's registers hold exactly what runs on the simulated bus, besides what
// another bus client holds: its channels those of every stream the devices' registers say they hold and of the
// computer's output streams (its stream device's), its bandwidth what is left once each of those streams that runs
// has its units (the devices' as their registers record them, the computer's worked out from IEEE 1394's allocation
// unit while an audio or MIDI device of its runs on it; a test node's, as its script stands for it, take channels
// alone).
//
//   EXPECT_EQ(resourcesAmiss(net(), {}), "");
#pragma once

#include <optional>
#include <set>
#include <sstream>
#include <string>

#include "AllocationUnits.h"
#include "HeardLinks.h"
#include "MacTypes.h"
#include "StreamShapes.h"
#include "fwsim/bus/Irm.h"
#include "fwsim/testing/SimNetwork.h"

namespace tarn_test {

// What another bus client holds at the resource manager.
struct OthersHold {
    std::set<UInt32> channels;
    UInt32 units = 0;
};

// What another client took at the resource manager (as a competitor swapped it in, or won it in the second a reset
// gave), and in which bus generation: the next bus reset gives it back, as the other client holds nothing
// pre-allocated.
struct OthersTook {
    OthersHold held;
    std::optional<UInt32> generation;
    OthersHold now(fwsim::SimNetwork& net) const {
        return generation == net.bus().generation() ? held : OthersHold{};
    }
};

// A device that does not answer may be transmitting for all a program can tell: the enabler keeps the channels and
// bandwidth taken for a stream it could not stop, until the device answers again. Where one may be, the registers may
// hold more than runs, never less.
enum class SilentDevice { None, MayHoldMore };

// The bus speed in Mbit/s of an IOFWSpeed code (0 S100, 1 S200, 2 S400, ...).
inline int megabitsOfSpeedCode(UInt32 code) { return 100 << code; }

// Empty when the registers hold exactly what runs and what the other client holds; otherwise what differs.
inline std::string resourcesAmiss(fwsim::SimNetwork& net, const OthersHold& others,
                                  SilentDevice silent = SilentDevice::None) {
    const bool mayHoldMore = silent == SilentDevice::MayHoldMore;
    std::set<UInt32> held = others.channels;
    UInt32 units = others.units;
    for (fwsim::Node* node : net.bus().nodes()) {
        if (node->model() == nullptr) continue;
        for (const fwsim::Transmission& stream : node->model()->holding()) {
            held.insert(stream.channel);
            units += stream.units;
        }
        // A test node's streams take channels and no bandwidth.
        if (dynamic_cast<fwsim::TestNodeModel*>(node->model()) != nullptr) {
            for (UInt32 channel : testNodeSends(node->guid())) held.insert(channel);
        }
    }
    // The computer's streams that run: those an audio or MIDI device of its stream device runs on. A stream holds its
    // channel from its creation on, and its bandwidth only while it runs.
    const fwsim::StreamDevice& computer = net.streamDevice();
    std::set<UInt32> running;
    for (const auto& [handle, audio] : computer.audioStreams()) {
        const auto device = computer.audioDevices().find(audio.device);
        if (device != computer.audioDevices().end() && device->second.running) running.insert(audio.isochStream);
    }
    for (const auto& [handle, plug] : computer.midiPlugs()) {
        const auto device = computer.midiDevices().find(plug.device);
        if (device != computer.midiDevices().end() && device->second.running) running.insert(plug.isochStream);
    }
    for (const auto& [handle, stream] : computer.isochStreams()) {
        if (stream.input) continue;
        held.insert(stream.channel);
        if (running.count(handle) == 0) continue;
        const int sequences = static_cast<int>(stream.audioCount + stream.midiCount);
        const studios::OutputStream shape =
            studios::computerOutputStream(sequences, static_cast<int>(stream.sampleRate));
        units += static_cast<UInt32>(studios::allocationUnits(megabitsOfSpeedCode(stream.speed),
                                                              static_cast<int>(stream.overhead), sequences,
                                                              shape.blocks));
    }
    std::ostringstream amiss;
    for (UInt8 channel = 0; channel < fwsim::IsochResourceManager::kChannelCount; ++channel) {
        const bool taken = !net.irm().channelFree(channel);
        if (taken == (held.count(channel) != 0) || (taken && mayHoldMore)) continue;
        amiss << "channel " << unsigned{channel} << (taken ? " taken, nothing holds it; " : " held, not taken; ");
    }
    const UInt32 expected = units > fwsim::IsochResourceManager::kInitialBandwidth
                                ? 0
                                : fwsim::IsochResourceManager::kInitialBandwidth - units;
    const UInt32 available = net.irm().bandwidthAvailable();
    if (available != expected && !(mayHoldMore && available < expected))
        amiss << "bandwidth available " << available << ", what runs leaves " << expected;
    return amiss.str();
}

}  // namespace tarn_test
