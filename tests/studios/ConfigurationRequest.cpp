#include "ConfigurationRequest.h"

#include <algorithm>
#include <map>
#include <set>

#include "ConfigurationFile.h"
#include "UnitKeys.h"
#include "fwsim/testing/SimNetwork.h"

namespace tarn_test::studios {

namespace {

// The computer's stream data types (IEC 61883-6 audio, MIDI, a clock without content).
constexpr std::uint32_t kMIDIData = 0x80;
constexpr std::uint32_t kClockData = 0x1000;
// The model id several models share (the HB7 family's boards): a spare stands in only for a device of its model name.
constexpr std::uint32_t kSharedModelID = 0x10000F;
// A stream of the computer that carries no audio of its own (its clock, or MIDI on its first stream) gets two
// placeholder audio sequences.
constexpr int kPlaceholderSequences = 2;

bool isAudio(std::uint32_t dataType) { return dataType != kMIDIData && dataType != kClockData; }

// Whether a live device may stand in for a device of the file: the same vendor and model id, and the same model
// name for the model id several models share.
bool mayStandIn(const LiveDevice& live, const FileDevice& read) {
    return live.vendorID == read.vendorID && live.modelID == read.modelID &&
           (read.modelID != kSharedModelID || live.model == read.model);
}

// Whether the live device says it runs at the rate of the file's device; a device of the file without a rate (MIDI
// only) asks none.
bool saysItRunsAt(const LiveDevice& live, std::uint32_t rate) {
    return rate == 0 || holdsRate(live.rates, static_cast<int>(rate));
}

// The live device a device of the file stands for, and whether as a spare of its model.
struct Paired {
    std::uint64_t guid = 0;
    bool spare = false;
};
using Pairing = std::map<const FileDevice*, Paired>;

// Which live device each device of the file stands for. First by GUID, each device of the file in its order taking
// the live device of its GUID. Then, with substitute, the places left open go to spare devices of their model, the
// later devices of the file choosing first (from the last to the first), each the first spare in the bus manager's
// order: first only spares that say they run at the rate of the file's device, so that where the bus has more
// spares of a model than the file has places for them, a spare that could not run there does not take a place
// another could fill; then, for the places still open, any spare of the model.
Pairing pair(const std::vector<FileDevice>& reads, const std::vector<LiveDevice>& live, bool substitute) {
    std::vector<const LiveDevice*> unpaired;
    for (const LiveDevice& device : live) unpaired.push_back(&device);
    Pairing paired;
    const auto take = [&](const FileDevice& read, bool asSpare, auto fits) {
        const auto found = std::find_if(unpaired.begin(), unpaired.end(), fits);
        if (found == unpaired.end()) return;
        paired[&read] = {(*found)->guid, asSpare};
        unpaired.erase(found);
    };
    for (const FileDevice& read : reads) {
        if (read.computer) continue;
        take(read, false, [&read](const LiveDevice* d) { return d->guid == read.guid; });
    }
    if (!substitute) return paired;
    for (const bool atItsRate : {true, false}) {
        for (auto it = reads.rbegin(); it != reads.rend(); ++it) {
            const FileDevice& read = *it;
            if (read.computer || paired.count(&read) != 0) continue;
            take(read, true, [&read, atItsRate](const LiveDevice* d) {
                return mayStandIn(*d, read) && (!atItsRate || saysItRunsAt(*d, read.profileSampleRate));
            });
        }
    }
    return paired;
}

// A device of the file without a rate (MIDI only) keeps its own.
bool runsAt(const GeneratedStudio& studio, std::uint64_t guid, std::uint32_t rate) {
    const StudioDevice* device = studio.device(guid);
    if (device == nullptr || !device->plugIn()) return false;
    return rate == 0 || holdsRate(device->kind->rates, static_cast<int>(rate));
}

// Whether the master's clock output feeds the device's clock input in the file.
bool clocks(const FileDevice& master, const FileDevice& device) {
    return std::any_of(device.plugs.begin(), device.plugs.end(), [&master](const FilePlug& plug) {
        return plug.input && plug.kind == FilePlugKind::Clock &&
               std::any_of(plug.peers.begin(), plug.peers.end(),
                           [&master](const FilePlug* peer) { return peer->device == &master; });
    });
}

// The devices of the file that take part, each with the live device it stands for: paired, and running at the
// file's rate.
Pairing takingPart(const GeneratedStudio& studio, const std::vector<FileDevice>& reads,
                   const std::vector<LiveDevice>& live, bool substitute) {
    Pairing taking;
    for (const auto& [read, paired] : pair(reads, live, substitute)) {
        if (runsAt(studio, paired.guid, read->profileSampleRate)) taking[read] = paired;
    }
    return taking;
}

}  // namespace

std::set<std::uint64_t> devicesJoinedToTheComputer(const GeneratedStudio& studio, const std::string& text,
                                                   const std::vector<LiveDevice>& live, bool substitute) {
    std::set<std::uint64_t> guids;
    const ConfigurationFile file = readConfigurationFile(text);
    if (!file.configuration) return guids;
    for (const auto& [read, paired] : takingPart(studio, file.firstBus(), live, substitute)) {
        if (read->joinedTo([](const FileDevice& peer) { return peer.computer; })) guids.insert(paired.guid);
    }
    return guids;
}

std::vector<LiveDevice> liveDevicesOf(fwsim::SimNetwork& net, const GeneratedStudio& studio, const ToldRates& told) {
    std::vector<LiveDevice> live;
    for (fwsim::Node* node : net.bus().nodes()) {
        const StudioDevice* device = studio.device(node->guid());
        if (device == nullptr || !device->plugIn() || studio.busOf(*device) != 0) continue;
        const std::optional<UnitKeys> keys = unitKeysOf(node->configRom());
        const auto rates = told.find(node->guid());
        live.push_back({node->guid(), keys ? keys->vendorID : 0u, keys ? keys->modelID : 0u, device->modelName,
                        rates != told.end() ? rates->second : 0u});
    }
    std::sort(live.begin(), live.end(), [](const LiveDevice& a, const LiveDevice& b) { return a.guid < b.guid; });
    return live;
}

std::map<std::uint64_t, std::uint64_t> placesOfConfiguration(const GeneratedStudio& studio, const std::string& text,
                                                             const std::vector<LiveDevice>& live, bool substitute) {
    std::map<std::uint64_t, std::uint64_t> places;
    const ConfigurationFile file = readConfigurationFile(text);
    if (!file.configuration) return places;
    for (const auto& [read, paired] : takingPart(studio, file.firstBus(), live, substitute)) places[read->guid] = paired.guid;
    return places;
}

StreamRequest requestOfConfiguration(const GeneratedStudio& studio, const std::string& text,
                                     const std::vector<LiveDevice>& live, bool substitute) {
    StreamRequest request;
    request.asking = Asking::Restore;
    const ConfigurationFile file = readConfigurationFile(text);
    if (!file.configuration) return request;
    const std::vector<FileDevice>& reads = file.firstBus();

    Pairing taking = takingPart(studio, reads, live, substitute);
    const auto takesPart = [&](const FileDevice& read) { return read.computer || taking.count(&read) != 0; };
    const FileDevice* computer = nullptr;
    for (const FileDevice& read : reads) {
        if (read.computer) computer = &read;
    }
    if (computer != nullptr && computer->profileSampleRate != 0) {
        request.computerRate = static_cast<int>(computer->profileSampleRate);
    }
    const auto rateOf = [&](const FileDevice& read) {
        return read.profileSampleRate != 0 ? static_cast<int>(read.profileSampleRate) : request.computerRate;
    };

    // A master that takes no part hands its clock to the first device it clocks that does, whose clock output then
    // goes where the master's went: to the other devices it clocked that take part, and to the computer.
    std::vector<const FileDevice*> standIns;
    std::set<const FileDevice*> clockGoesOut;
    for (const FileDevice& master : reads) {
        if (master.computer || !master.clocksOthers() || takesPart(master)) continue;
        const auto first = std::find_if(reads.begin(), reads.end(), [&](const FileDevice& read) {
            return !read.computer && takesPart(read) && clocks(master, read);
        });
        if (first == reads.end()) continue;
        if (std::find(standIns.begin(), standIns.end(), &*first) == standIns.end()) standIns.push_back(&*first);
        const bool clocksMore = std::any_of(reads.begin(), reads.end(), [&](const FileDevice& read) {
            return &read != &*first && (read.computer || takesPart(read)) && clocks(master, read);
        });
        if (clocksMore) clockGoesOut.insert(&*first);
    }
    const auto standsIn = [&](const FileDevice& read) {
        return std::find(standIns.begin(), standIns.end(), &read) != standIns.end();
    };

    // The devices start their outputs as the restore reaches them: those of their own GUID in the file's order, then
    // the spares from the file's last device to its first (the later places of a file choose their spares first);
    // a device whose output the file connects, its clock output among them.
    std::vector<const FileDevice*> startOrder;
    for (const FileDevice& read : reads) {
        if (taking.count(&read) != 0 && !taking[&read].spare) startOrder.push_back(&read);
    }
    for (auto it = reads.rbegin(); it != reads.rend(); ++it) {
        if (taking.count(&*it) != 0 && taking[&*it].spare) startOrder.push_back(&*it);
    }
    const auto sendsOfItsOwn = [](const FileDevice& read) { return read.hasOutputConnections() || read.clocksOthers(); };
    for (const FileDevice* read : startOrder) {
        if (sendsOfItsOwn(*read)) request.senders.push_back({taking[read].guid, rateOf(*read)});
    }
    // A stand-in for a master that sends nothing of its own: once its clock output is connected it starts sending
    // with the others when the connections stand, before the computer; else when it is given its clock role, after
    // the computer.
    for (const FileDevice* read : standIns) {
        if (sendsOfItsOwn(*read)) continue;
        const Sender sender{taking[read].guid, rateOf(*read)};
        if (clockGoesOut.count(read) != 0) request.sendersOnceConnected.push_back(sender);
        else request.sendersOnTheirClockRole.push_back(sender);
    }

    for (const FileDevice& read : reads) {
        if (read.computer || !takesPart(read)) continue;
        if (read.joinedTo(takesPart) || standsIn(read)) request.connected.insert(taking[&read].guid);
    }

    // The computer's output streams: on each, its audio sequences up to the highest its plugs use, a MIDI
    // sequence where MIDI goes out, placeholders where no audio does.
    if (computer == nullptr) return request;
    struct Stream {
        int audio = 0;
        bool midi = false;
    };
    std::map<std::uint32_t, Stream> streams;
    for (const FilePlug& plug : computer->plugs) {
        if (plug.input) continue;
        const bool used = std::any_of(plug.peers.begin(), plug.peers.end(),
                                      [&](const FilePlug* peer) { return takesPart(*peer->device); });
        if (!used) continue;
        Stream& stream = streams[plug.isochID];
        if (plug.dataType == kMIDIData) {
            stream.midi = true;
        } else if (isAudio(plug.dataType)) {
            stream.audio = std::max(stream.audio, static_cast<int>(plug.sequence) + 1);
        }
    }
    for (const auto& [id, stream] : streams) {
        const int audio = stream.audio != 0 ? stream.audio : kPlaceholderSequences;
        request.computerStreams.push_back(audio + (stream.midi ? 1 : 0));
    }
    // A computer that follows a device's clock and sends nothing sends a stream of placeholders in step with it:
    // its clock input joined to a device that takes part, or to a master a device that does stands in for.
    const auto clockReaches = [&](const FileDevice& source) {
        return takesPart(source) || std::any_of(standIns.begin(), standIns.end(), [&](const FileDevice* standIn) {
                   return clocks(source, *standIn);
               });
    };
    const bool followsAClock = std::any_of(computer->plugs.begin(), computer->plugs.end(), [&](const FilePlug& plug) {
        return plug.input && plug.kind == FilePlugKind::Clock &&
               std::any_of(plug.peers.begin(), plug.peers.end(),
                           [&](const FilePlug* peer) { return clockReaches(*peer->device); });
    });
    if (followsAClock && request.computerStreams.empty()) request.computerStreams.push_back(kPlaceholderSequences);
    return request;
}

}  // namespace tarn_test::studios
