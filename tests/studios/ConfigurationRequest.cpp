#include "ConfigurationRequest.h"

#include <algorithm>
#include <map>
#include <set>

#include "ConfigurationIntake.h"
#include "ITarnDevice.h"
#include "ITarnPlug.h"
#include "Reader.h"
#include "TarnBusManagerRead.h"
#include "TarnConfigurationRead.h"
#include "TarnDeviceRead.h"
#include "TarnNetworkRead.h"
#include "TarnPlugRead.h"
#include "TransporterModelID.h"

namespace tarn_test::studios {

namespace {

constexpr UInt32 kComputerKind = 0;
// The computer's stream data types (IEC 61883-6 audio, MIDI, a clock without content).
constexpr UInt32 kMIDIData = 0x80;
constexpr UInt32 kClockData = 0x1000;
// A stream of the computer that carries no audio of its own (its clock, or MIDI on its first stream) gets two
// placeholder audio sequences.
constexpr int kPlaceholderSequences = 2;

bool isAudio(UInt32 dataType) { return dataType != kMIDIData && dataType != kClockData; }

std::vector<TarnDeviceRead*> devicesOfFirstBus(Reader& reader) {
    std::vector<TarnDeviceRead*> devices;
    TarnConfigurationRead* configuration = reader.getConfiguration();
    std::vector<TarnBusManagerRead*> buses;
    if (configuration != nullptr && configuration->m_network != nullptr) {
        configuration->m_network->getBusManagers(buses);
    }
    if (!buses.empty()) buses.front()->getDevices(devices);
    return devices;
}

// Whether a live device may stand in for a device of the file: the same vendor and model id, and the same model
// name for the model id several models share.
bool mayStandIn(const LiveDevice& live, const TarnDeviceRead& read) {
    return live.vendorID == read.m_vendorID && live.modelID == read.m_modelID &&
           (read.m_modelID != kModelIDSharedByModels || live.model == read.m_model);
}

// Whether the live device says it runs at the rate of the file's device; a device of the file without a rate (MIDI
// only) asks none.
bool saysItRunsAt(const LiveDevice& live, UInt32 rate) {
    return rate == 0 || holdsRate(live.rates, static_cast<int>(rate));
}

// The live device a device of the file stands for, and whether as a spare of its model.
struct Paired {
    std::uint64_t guid = 0;
    bool spare = false;
};

// Which live device each device of the file stands for. First by GUID, each device of the file in its order taking
// the live device of its GUID. Then, with substitute, the places left open go to spare devices of their model, the
// later devices of the file choosing first (from the last to the first), each the first spare in the bus manager's
// order: first only spares that say they run at the rate of the file's device, so that where the bus has more
// spares of a model than the file has places for them, a spare that could not run there does not take a place
// another could fill; then, for the places still open, any spare of the model.
std::map<TarnDeviceRead*, Paired> pair(const std::vector<TarnDeviceRead*>& reads, const std::vector<LiveDevice>& live,
                                       bool substitute) {
    std::vector<const LiveDevice*> unpaired;
    for (const LiveDevice& device : live) unpaired.push_back(&device);
    std::map<TarnDeviceRead*, Paired> paired;
    const auto take = [&](TarnDeviceRead* read, bool asSpare, auto fits) {
        const auto found = std::find_if(unpaired.begin(), unpaired.end(), fits);
        if (found == unpaired.end()) return;
        paired[read] = {(*found)->guid, asSpare};
        unpaired.erase(found);
    };
    for (TarnDeviceRead* read : reads) {
        if (read->m_kind == kComputerKind) continue;
        take(read, false, [read](const LiveDevice* d) { return d->guid == read->m_guid; });
    }
    if (!substitute) return paired;
    for (const bool atItsRate : {true, false}) {
        for (auto it = reads.rbegin(); it != reads.rend(); ++it) {
            TarnDeviceRead* read = *it;
            if (read->m_kind == kComputerKind || paired.count(read) != 0) continue;
            take(read, true, [read, atItsRate](const LiveDevice* d) {
                return mayStandIn(*d, *read) && (!atItsRate || saysItRunsAt(*d, read->m_profileSampleRate));
            });
        }
    }
    return paired;
}

// A device of the file without a rate (MIDI only) keeps its own.
bool runsAt(const GeneratedStudio& studio, std::uint64_t guid, UInt32 rate) {
    const StudioDevice* device = studio.device(guid);
    if (device == nullptr || !device->plugIn()) return false;
    return rate == 0 || holdsRate(device->kind->rates, static_cast<int>(rate));
}

// Whether the master's clock output feeds the device's clock input in the file.
bool clocks(const TarnDeviceRead* master, TarnDeviceRead* device) {
    return std::any_of(device->m_plugs.begin(), device->m_plugs.end(), [master](const TarnPlugRead* plug) {
        return plug->m_isDestination && plug->m_plugType == VelmorTarn::kPlugTypeWordClock &&
               std::any_of(plug->m_connectedPlugs.begin(), plug->m_connectedPlugs.end(),
                           [master](const TarnPlugRead* peer) { return peer->m_parent == master; });
    });
}

// The devices of the file that take part, each with the live device it stands for: paired, and running at the
// file's rate.
std::map<TarnDeviceRead*, Paired> takingPart(const GeneratedStudio& studio, const std::vector<TarnDeviceRead*>& reads,
                                             const std::vector<LiveDevice>& live, bool substitute) {
    std::map<TarnDeviceRead*, Paired> taking;
    for (const auto& [read, paired] : pair(reads, live, substitute)) {
        if (runsAt(studio, paired.guid, read->m_profileSampleRate)) taking[read] = paired;
    }
    return taking;
}

}  // namespace

std::set<std::uint64_t> devicesJoinedToTheComputer(const GeneratedStudio& studio, const std::string& text,
                                                   const std::vector<LiveDevice>& live, bool substitute) {
    std::set<std::uint64_t> guids;
    Reader reader;
    if (ConfigurationIntake::read(text, reader)) return guids;
    for (const auto& [read, paired] : takingPart(studio, devicesOfFirstBus(reader), live, substitute)) {
        const bool toTheComputer = std::any_of(read->m_plugs.begin(), read->m_plugs.end(), [](const TarnPlugRead* p) {
            return std::any_of(p->m_connectedPlugs.begin(), p->m_connectedPlugs.end(), [](const TarnPlugRead* peer) {
                return peer->m_parent != nullptr && peer->m_parent->m_kind == kComputerKind;
            });
        });
        if (toTheComputer) guids.insert(paired.guid);
    }
    return guids;
}

std::vector<LiveDevice> liveDevicesOf(const std::vector<VelmorTarn::ITarnDevice*>& devices, const ToldRates& told) {
    std::vector<LiveDevice> live;
    for (VelmorTarn::ITarnDevice* device : devices) {
        if (device->isStreamingDriver()) continue;
        const TransporterModelID id = device->getHALID();
        const auto rates = told.find(device->getGUID());
        live.push_back({device->getGUID(), id.vendorID, id.modelID,
                        device->getNameString(VelmorTarn::kNameStringModel),
                        rates != told.end() ? rates->second : 0u});
    }
    return live;
}

StreamRequest requestOfConfiguration(const GeneratedStudio& studio, const std::string& text,
                                     const std::vector<LiveDevice>& live, bool substitute) {
    StreamRequest request;
    request.sendersStartAtTheirOwnSpeed = true;
    Reader reader;
    if (ConfigurationIntake::read(text, reader)) return request;
    const std::vector<TarnDeviceRead*> reads = devicesOfFirstBus(reader);

    std::map<TarnDeviceRead*, Paired> taking = takingPart(studio, reads, live, substitute);
    const auto takesPart = [&](TarnDeviceRead* read) {
        return read != nullptr && (read->m_kind == kComputerKind || taking.count(read) != 0);
    };
    TarnDeviceRead* computer = nullptr;
    for (TarnDeviceRead* read : reads) {
        if (read->m_kind == kComputerKind) computer = read;
    }
    if (computer != nullptr && computer->m_profileSampleRate != 0) {
        request.computerRate = static_cast<int>(computer->m_profileSampleRate);
    }
    const auto rateOf = [&](TarnDeviceRead* read) {
        return read->m_profileSampleRate != 0 ? static_cast<int>(read->m_profileSampleRate) : request.computerRate;
    };

    // A master that takes no part hands its clock to the first device it clocks that does.
    std::vector<TarnDeviceRead*> standIns;
    for (TarnDeviceRead* master : reads) {
        if (master->m_kind == kComputerKind || !master->clockmaster() || takesPart(master)) continue;
        const auto first = std::find_if(reads.begin(), reads.end(), [&](TarnDeviceRead* read) {
            return read->m_kind != kComputerKind && takesPart(read) && clocks(master, read);
        });
        if (first != reads.end() && std::find(standIns.begin(), standIns.end(), *first) == standIns.end()) {
            standIns.push_back(*first);
        }
    }
    const auto standsIn = [&](TarnDeviceRead* read) {
        return std::find(standIns.begin(), standIns.end(), read) != standIns.end();
    };

    // The devices start their outputs as the restore reaches them: those of their own GUID in the file's order, then
    // the spares from the file's last device to its first, then a stand-in for a master that takes no part, as the
    // connections are made.
    std::vector<TarnDeviceRead*> startOrder;
    for (TarnDeviceRead* read : reads) {
        if (taking.count(read) != 0 && !taking[read].spare) startOrder.push_back(read);
    }
    for (auto it = reads.rbegin(); it != reads.rend(); ++it) {
        if (taking.count(*it) != 0 && taking[*it].spare) startOrder.push_back(*it);
    }
    const auto sendsOfItsOwn = [](TarnDeviceRead* read) { return read->hasOutputConnections() || read->clockmaster(); };
    for (TarnDeviceRead* read : startOrder) {
        if (sendsOfItsOwn(read)) request.senders.push_back({taking[read].guid, rateOf(read)});
    }
    for (TarnDeviceRead* read : standIns) {
        if (!sendsOfItsOwn(read)) request.senders.push_back({taking[read].guid, rateOf(read)});
    }

    for (TarnDeviceRead* read : reads) {
        if (read->m_kind == kComputerKind || !takesPart(read)) continue;
        const bool joined = std::any_of(read->m_plugs.begin(), read->m_plugs.end(), [&](const TarnPlugRead* plug) {
            return std::any_of(plug->m_connectedPlugs.begin(), plug->m_connectedPlugs.end(),
                               [&](const TarnPlugRead* peer) { return takesPart(peer->m_parent); });
        });
        if (joined || standsIn(read)) request.connected.insert(taking[read].guid);
    }

    // The computer's output streams: on each, its audio sequences up to the highest its plugs use, a MIDI
    // sequence where MIDI goes out, placeholders where no audio does.
    if (computer == nullptr) return request;
    struct Stream {
        int audio = 0;
        bool midi = false;
    };
    std::map<UInt32, Stream> streams;
    for (const TarnPlugRead* plug : computer->m_plugs) {
        if (plug->m_isDestination) continue;
        const bool used = std::any_of(plug->m_connectedPlugs.begin(), plug->m_connectedPlugs.end(),
                                      [&](const TarnPlugRead* peer) { return takesPart(peer->m_parent); });
        if (!used) continue;
        Stream& stream = streams[plug->m_isochID];
        if (plug->m_dataType == kMIDIData) {
            stream.midi = true;
        } else if (isAudio(plug->m_dataType)) {
            stream.audio = std::max(stream.audio, static_cast<int>(plug->m_sequence) + 1);
        }
    }
    for (const auto& [id, stream] : streams) {
        const int audio = stream.audio != 0 ? stream.audio : kPlaceholderSequences;
        request.computerStreams.push_back(audio + (stream.midi ? 1 : 0));
    }
    return request;
}

}  // namespace tarn_test::studios
