#include "ReadBackOnSimulator.h"

#include <map>

#include "BandwidthJudge.h"
#include "ConfigurationFile.h"
#include "ConfigurationRequest.h"
#include "FileLinks.h"
#include "NetworkOnTheBus.h"
#include "ToldRates.h"
#include "fwsim/bus/Irm.h"
#include "fwsim/testing/SimNetwork.h"

namespace tarn_test::studios {

namespace {

int freeChannels(fwsim::SimNetwork& net) {
    int free = 0;
    for (UInt8 channel = 0; channel < fwsim::IsochResourceManager::kChannelCount; ++channel) {
        if (net.irm().channelFree(channel)) ++free;
    }
    return free;
}

// The computer's plugs of a kind and direction that the file links, against the stream device's of the same. Its
// audio outputs may be more than its linked ones: a stream of its that carries no audio of a link (its clock, MIDI)
// is filled with placeholder sequences.
struct PlugCount {
    const char* what;
    FilePlugKind kind;
    bool input;
    bool placeholders;
};
constexpr PlugCount kComputerPlugs[] = {
    {"audio inputs", FilePlugKind::Audio, true, false},
    {"audio outputs", FilePlugKind::Audio, false, true},
    {"MIDI inputs", FilePlugKind::MIDI, true, false},
    {"MIDI outputs", FilePlugKind::MIDI, false, false},
};

std::size_t linkedComputerPlugs(const ConfigurationFile& file, const PlugCount& count) {
    std::size_t linked = 0;
    for (const FileDevice& device : file.firstBus()) {
        if (!device.computer) continue;
        for (const FilePlug& plug : device.plugs) {
            if (plug.kind == count.kind && plug.input == count.input && !plug.peers.empty()) ++linked;
        }
    }
    return linked;
}

std::size_t streamDevicePlugs(fwsim::SimNetwork& net, const PlugCount& count) {
    std::size_t held = 0;
    if (count.kind == FilePlugKind::Audio) {
        for (const auto& [handle, stream] : net.streamDevice().audioStreams()) held += stream.input == count.input ? 1 : 0;
    } else {
        for (const auto& [handle, plug] : net.streamDevice().midiPlugs()) held += plug.input == count.input ? 1 : 0;
    }
    return held;
}

// What the devices' registers say their outputs hold, and the computer's output streams, to say where a sum parts.
std::string heldOnTheBus(const GeneratedStudio& studio, fwsim::SimNetwork& net) {
    const NetworkOnTheBus reading = readNetworkOnTheBus(net);
    std::string text = "the devices' outputs hold";
    for (const auto& [guid, streams] : reading.outputs) {
        text += " " + deviceText(studio, guid) + ":";
        for (const auto& [channel, units] : streams) {
            text += " channel " + std::to_string(channel) + " " + std::to_string(units) + " units";
        }
        text += ";";
    }
    if (reading.outputs.empty()) text += " nothing;";
    text += " the computer sends";
    for (const auto& [channel, input, audio, midi, speed, rate] : reading.computerStreams) {
        if (input) continue;
        text += " channel " + std::to_string(channel) + " at speed code " + std::to_string(speed) + " (" +
                std::to_string(audio + midi) + " sequences);";
    }
    return text;
}

}  // namespace

IdleBus idleBus(fwsim::SimNetwork& net) {
    return {static_cast<int>(net.irm().bandwidthAvailable()), freeChannels(net)};
}

std::vector<std::string> simulatorDisagreements(const GeneratedStudio& studio, fwsim::SimNetwork& net,
                                                const IdleBus& idle, const std::string& readBack) {
    std::vector<std::string> found;
    const ConfigurationFile file = readConfigurationFile(readBack);
    if (!file.configuration) return {"the read-back is no configuration"};

    // The bus's resources: what the judge sums for the file's streams.
    const std::vector<LiveDevice> live = liveDevicesOf(net, studio, ratesTheDevicesSay(studio, net));
    StreamRequest request = requestOfConfiguration(studio, readBack, live, false);
    // The computer's streams as the stream device holds them: how a program lays them out is its own (a restore
    // fills a stream without audio with placeholders, a join only the stream it numbers 0).
    request.computerStreams.clear();
    for (const auto& [handle, stream] : net.streamDevice().isochStreams()) {
        if (stream.input) continue;
        request.computerStreams.push_back(static_cast<int>(stream.audioCount + stream.midiCount));
        request.computerRate = static_cast<int>(stream.sampleRate);
    }
    const BusVerdict verdict = judgeBus(studio, request);
    const int units = static_cast<int>(net.irm().bandwidthAvailable());
    if (idle.units - verdict.neededUnits() != units) {
        found.push_back("the bus has " + std::to_string(units) + " units free, where the file's streams leave " +
                        std::to_string(idle.units - verdict.neededUnits()) + " of the " + std::to_string(idle.units) +
                        " free with nothing connected (" + verdict.text() + "); " + heldOnTheBus(studio, net));
    }
    // The test devices' plug-in, a stand-in of the tests' own, keeps no record of the channels another program's
    // start took for its streams: they stay taken after that program goes. So the channels are held to the file's
    // streams one way only: none of them may be missing.
    const int channels = freeChannels(net);
    if (idle.channels - verdict.neededChannels() < channels) {
        found.push_back("the bus has " + std::to_string(channels) + " channels free, where the file's streams leave " +
                        std::to_string(idle.channels - verdict.neededChannels()) + " of the " +
                        std::to_string(idle.channels) + " free with nothing connected (" + verdict.text() + ")");
    }

    // The rates the devices' firmware keeps.
    std::uint32_t networkRate = 0;
    for (const FileDevice& device : file.firstBus()) {
        if (device.computer) networkRate = device.profileSampleRate;
    }
    const std::map<std::uint64_t, UInt32> running = ratesKeptOnTheBus(net);
    for (const FileDevice& device : file.firstBus()) {
        const auto rate = running.find(device.guid);
        const bool linked = std::any_of(device.plugs.begin(), device.plugs.end(),
                                        [](const FilePlug& plug) { return !plug.peers.empty(); });
        if (device.computer || !linked || rate == running.end()) continue;
        const std::uint32_t given = device.profileSampleRate != 0 ? device.profileSampleRate : networkRate;
        if (rate->second != given) {
            found.push_back(deviceText(studio, device.guid) + " runs at " + std::to_string(rate->second) +
                            " Hz, where the file gives it " + std::to_string(given) + " Hz");
        }
    }

    // The computer's plugs.
    for (const PlugCount& count : kComputerPlugs) {
        const std::size_t inFile = linkedComputerPlugs(file, count);
        const std::size_t held = streamDevicePlugs(net, count);
        if (count.placeholders ? held < inFile : held != inFile) {
            found.push_back("the computer's stream device holds " + std::to_string(held) + " " + count.what +
                            ", where the file links " + std::to_string(inFile));
        }
    }
    return found;
}

}  // namespace tarn_test::studios
