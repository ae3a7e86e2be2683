#include "NetworkSummary.h"

#include <algorithm>
#include <cinttypes>
#include <tuple>

#include "ITarnBusManager.h"
#include "ITarnDevice.h"
#include "ITarnPlug.h"

namespace demo {

namespace {

int kindIndex(UInt32 type) {
    switch (type) {
    case VelmorTarn::kPlugTypeAudio: return 0;
    case VelmorTarn::kPlugTypeMIDI: return 1;
    case VelmorTarn::kPlugTypeWordClock: return 2;
    default: return -1;
    }
}

const char* kindName(UInt32 type) {
    switch (type) {
    case VelmorTarn::kPlugTypeAudio: return "audio";
    case VelmorTarn::kPlugTypeMIDI: return "MIDI";
    case VelmorTarn::kPlugTypeWordClock: return "word clock";
    default: return "other";
    }
}

std::string deviceName(VelmorTarn::ITarnDevice* device) {
    if (device->isStreamingDriver()) return "Computer";
    std::string name = device->getNameString(VelmorTarn::kNameStringModel);
    return name.empty() ? "(unnamed)" : name;
}

std::string plugName(VelmorTarn::ITarnPlug* plug) {
    std::string name = plug->getPlugName();
    if (name.empty()) name = plug->getNickName();
    return name.empty() ? "plug " + std::to_string(plug->getPlugID()) : name;
}

std::string hexGuid(UInt64 guid) {
    char text[17];
    std::snprintf(text, sizeof text, "%016" PRIx64, static_cast<std::uint64_t>(guid));
    return text;
}

auto key(const ConnectionLine& c) {
    return std::tie(c.sourceGuid, c.sourceEndpoint, c.destinationGuid, c.destinationEndpoint, c.kind);
}

}  // namespace

bool ConnectionLine::sameAs(const ConnectionLine& other) const { return key(*this) == key(other); }

NetworkSummary NetworkSummary::of(VelmorTarn::ITarnBusManager& busManager) {
    NetworkSummary summary;
    std::vector<VelmorTarn::ITarnDevice*> devices;
    busManager.getDeviceList(devices, true);
    for (VelmorTarn::ITarnDevice* device : devices) {
        DeviceLine line;
        line.guid = device->getGUID();
        line.name = deviceName(device);
        line.computer = device->isStreamingDriver();
        line.placeholder = device->isPlaceholder();
        std::vector<VelmorTarn::ITarnPlug*> plugs;
        device->getPlugs(plugs);
        for (VelmorTarn::ITarnPlug* plug : plugs) {
            const int kind = kindIndex(plug->getPlugType());
            if (kind >= 0) ++line.plugs[plug->isDestination() ? 1 : 0][kind];
            if (plug->isDestination()) continue;
            std::vector<VelmorTarn::ITarnPlug*> peers;
            plug->getConnections(peers);
            for (VelmorTarn::ITarnPlug* peer : peers) {
                VelmorTarn::ITarnDevice* other = peer->getParentDevice();
                summary.connections.push_back({line.guid, line.name + " / " + plugName(plug),
                                               plug->getUniqueStreamEndpointId(), other->getGUID(),
                                               deviceName(other) + " / " + plugName(peer),
                                               peer->getUniqueStreamEndpointId(), kindName(plug->getPlugType())});
            }
        }
        summary.devices.push_back(line);
    }
    std::sort(summary.connections.begin(), summary.connections.end(),
              [](const ConnectionLine& a, const ConnectionLine& b) {
                  return std::tie(a.kind, a.source, a.destination) < std::tie(b.kind, b.source, b.destination);
              });
    VelmorTarn::ITarnDevice* master = busManager.getClockMaster();
    summary.clockMasterGuid = master != nullptr ? master->getGUID() : 0;
    summary.clockMaster = master != nullptr ? deviceName(master) : "(none)";
    summary.sampleRate = busManager.getSampleRate();
    return summary;
}

void NetworkSummary::print(std::FILE* out, const std::string& title) const {
    std::fprintf(out, "%s\n", title.c_str());
    std::fprintf(out, "  Devices (%zu):\n", devices.size());
    for (const DeviceLine& d : devices) {
        std::fprintf(out, "    %-18s %s%s  out: %u audio, %u MIDI, %u clock  in: %u audio, %u MIDI, %u clock\n",
                     d.name.c_str(), hexGuid(d.guid).c_str(), d.placeholder ? " (missing)" : "", d.plugs[0][0],
                     d.plugs[0][1], d.plugs[0][2], d.plugs[1][0], d.plugs[1][1], d.plugs[1][2]);
    }
    std::fprintf(out, "  Connections (%zu):\n", connections.size());
    for (const ConnectionLine& c : connections) {
        std::fprintf(out, "    %-10s %-32s -> %s\n", c.kind.c_str(), c.source.c_str(), c.destination.c_str());
    }
    std::fprintf(out, "  Word-clock master: %s\n", clockMaster.c_str());
    std::fprintf(out, "  Sample rate: %u Hz\n", static_cast<unsigned>(sampleRate));
}

std::vector<std::string> NetworkSummary::differencesFrom(const NetworkSummary& other) const {
    std::vector<std::string> differences;
    const auto missingFrom = [](const ConnectionLine& c, const std::vector<ConnectionLine>& list) {
        return std::none_of(list.begin(), list.end(), [&c](const ConnectionLine& x) { return x.sameAs(c); });
    };
    for (const ConnectionLine& c : other.connections) {
        if (missingFrom(c, connections)) differences.push_back("missing: " + c.source + " -> " + c.destination);
    }
    for (const ConnectionLine& c : connections) {
        if (missingFrom(c, other.connections)) differences.push_back("extra: " + c.source + " -> " + c.destination);
    }
    if (clockMasterGuid != other.clockMasterGuid) {
        differences.push_back("word-clock master " + clockMaster + " instead of " + other.clockMaster);
    }
    if (sampleRate != other.sampleRate) {
        differences.push_back("sample rate " + std::to_string(sampleRate) + " Hz instead of " +
                              std::to_string(other.sampleRate) + " Hz");
    }
    return differences;
}

}  // namespace demo
