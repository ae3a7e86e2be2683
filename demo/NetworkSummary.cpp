/*
 * Takes a snapshot of a live bus as plain values, prints it and compares it with another.
 * NetworkSummary::of first numbers the plugs of each device into a map from plug pointer to
 * described end, then reads the connections through that map, so the numbering must be finished
 * before a connection is looked up. The computer is numbered last because its plugs take their
 * order from entries the other devices have already made. The comparisons match devices and
 * connections by their keys, not by names or pointers, so snapshots from different runs can be
 * compared.
 */
#include "NetworkSummary.h"

#include <algorithm>
#include <cinttypes>
#include <map>

#include "DisplayWidth.h"
#include "ETarnException.h"
#include "ITarnBusManager.h"
#include "ITarnDevice.h"
#include "ITarnPlug.h"
#include "ReportNames.h"
#include "SharedNames.h"

namespace demo {

namespace {

struct KindRow {
    UInt32 plugType;
    PlugKind kind;
    const char* name;
};

// The rows stand in the order of PlugKind, because kindName uses the enum value as an index:
// PlugKind::MIDI is 1 and finds the second row. A new kind needs its row in the same place, a
// larger kPlugKinds and two more counters in the format of print.
constexpr KindRow kKinds[] = {
    {VelmorTarn::kPlugTypeAudio, PlugKind::Audio, "audio"},
    {VelmorTarn::kPlugTypeMIDI, PlugKind::MIDI, "MIDI"},
    {VelmorTarn::kPlugTypeWordClock, PlugKind::WordClock, "word clock"},
};

const char* kindName(PlugKind kind) { return kKinds[static_cast<int>(kind)].name; }

// The report's columns, in the columns of a terminal: a device's name before its GUID, and a connection's kind and
// source before its destination.
constexpr std::size_t kDeviceColumn = 18;
// The longest kind, "word clock", has ten characters and just fills this column.
constexpr std::size_t kKindColumn = 10;
constexpr std::size_t kSourceColumn = 36;

std::string plugName(VelmorTarn::ITarnPlug* plug) {
    // The computer's plugs are made on demand and carry the name they were made with.
    if (plug->getParentDevice()->isStreamingDriver() && !plug->getNickName().empty()) return plug->getNickName();
    std::string name;
    // A throw leaves the name empty, so a failed and an empty answer take the same fallback below.
    // Only ETarnCode is caught here; another exception passes to the caller.
    try {
        name = plug->getPlugName();
    } catch (ETarnCode) {
        // A device without a transporter (a placeholder) has no functional names; its nicknames stand in.
    }
    return name.empty() ? plug->getNickName() : name;
}

using PlugEnds = std::map<VelmorTarn::ITarnPlug*, PlugEnd>;

std::vector<VelmorTarn::ITarnPlug*> plugsOf(VelmorTarn::ITarnDevice* device, bool input, UInt32 plugType) {
    std::vector<unsigned int> ids;
    device->getPlugIds(input, plugType, ids);  // in id order: the order the device made them
    std::vector<VelmorTarn::ITarnPlug*> plugs;
    for (unsigned int id : ids) {
        // An id without a plug is skipped, so the numbers given later have no gaps: ids 0, 1 and 2
        // with no plug at 1 become numbers 1 and 2.
        if (VelmorTarn::ITarnPlug* plug = device->getPlug(input, plugType, id)) plugs.push_back(plug);
    }
    return plugs;
}

// Where a computer plug sorts: after the device end it connects to first; unconnected plugs last.
std::tuple<bool, UInt64, PlugKind, bool, unsigned> computerPlugOrder(VelmorTarn::ITarnPlug* plug,
                                                                     const PlugEnds& ends) {
    std::vector<VelmorTarn::ITarnPlug*> peers;
    plug->getConnections(peers);
    // Only ends already in the map count, so the result depends on which devices have been
    // numbered before.
    for (VelmorTarn::ITarnPlug* peer : peers) {
        const auto found = ends.find(peer);
        // False sorts before true, so connected plugs come first: one that meets audio input 2 of
        // GUID 0x10 yields (false, 0x10, Audio, true, 2), while an unconnected one yields (true,
        // 0, Audio, false, 0).
        if (found != ends.end()) return {false, found->second.guid, found->second.kind, found->second.input,
                                         found->second.number};
    }
    return {true, 0, PlugKind::Audio, false, 0};
}

// Numbers the plugs of one device, kind by kind and direction by direction; `told` names the device at their ends.
void numberPlugs(VelmorTarn::ITarnDevice* device, DeviceLine& line, const std::string& told, PlugEnds& ends) {
    for (const KindRow& row : kKinds) {
        for (bool input : {false, true}) {
            std::vector<VelmorTarn::ITarnPlug*> plugs = plugsOf(device, input, row.plugType);
            if (device->isStreamingDriver()) {
                // Plugs that compare equal, such as unconnected ones or several fed by one device
                // output, keep their id order because the sort is stable. The map is not changed
                // until the sort is over, so the order cannot shift while it runs.
                std::stable_sort(plugs.begin(), plugs.end(), [&ends](auto* a, auto* b) {
                    return computerPlugOrder(a, ends) < computerPlugOrder(b, ends);
                });
            }
            // Numbering restarts for each kind and direction. After the loop the last number given
            // is also the count of plugs, 0 when there are none.
            unsigned number = 0;
            for (VelmorTarn::ITarnPlug* plug : plugs) {
                ends[plug] = {line.guid, row.kind, input, ++number, told, plugName(plug)};
            }
            line.plugs[input ? 1 : 0][static_cast<int>(row.kind)] = number;
        }
    }
}

}  // namespace

std::string hexGuid(UInt64 guid) {
    // Sixteen digits and the closing null. Leading zeros are kept, so 0x1F becomes
    // 000000000000001f and the GUIDs line up in the report.
    char text[17];
    // The cast gives the argument the type PRIx64 expects, whichever 64-bit type UInt64 is.
    std::snprintf(text, sizeof text, "%016" PRIx64, static_cast<std::uint64_t>(guid));
    return text;
}

std::string deviceName(VelmorTarn::ITarnDevice* device) {
    if (device->isStreamingDriver()) return "Computer";
    std::string name = device->getNameString(VelmorTarn::kNameStringNickName);
    if (name.empty()) name = device->getNameString(VelmorTarn::kNameStringModel);
    return name.empty() ? "(unnamed)" : name;
}

std::string PlugEnd::text() const {
    return device + " " + (input ? "in " : "out ") + std::to_string(number) + " " + quotedInReport(name);
}

NetworkSummary NetworkSummary::of(VelmorTarn::ITarnBusManager& busManager) {
    NetworkSummary summary;
    std::vector<VelmorTarn::ITarnDevice*> devices;
    busManager.getDeviceList(devices, true);
    // The computer last, so that its plugs can be counted in the order of the device plugs they serve.
    std::stable_partition(devices.begin(), devices.end(),
                          [](VelmorTarn::ITarnDevice* device) { return !device->isStreamingDriver(); });
    // From here on names, shared and told run parallel to devices, index for index, so the device
    // list must keep its order until the master has been looked up in it.
    std::vector<std::string> names;
    for (VelmorTarn::ITarnDevice* device : devices) names.push_back(deviceName(device));
    // The device list shows each GUID anyway; elsewhere a name that another device shows too takes its GUID.
    const std::vector<bool> shared = namesShared(names);
    std::vector<std::string> told = names;
    PlugEnds ends;
    for (std::size_t i = 0; i < devices.size(); ++i) {
        DeviceLine line;
        line.guid = devices[i]->getGUID();
        line.name = names[i];
        line.placeholder = devices[i]->isPlaceholder();
        told[i] = nameInReport(names[i]);
        if (shared[i]) told[i] += " (" + hexGuid(line.guid) + ")";
        numberPlugs(devices[i], line, told[i], ends);
        summary.devices.push_back(line);
    }
    // This waits until each listed device is numbered, because a peer may belong to a later one.
    // The map runs in pointer order, which can change from run to run; the sort below makes the
    // order repeatable.
    for (const auto& [plug, end] : ends) {
        if (end.input) continue;  // each connection once, from its source
        std::vector<VelmorTarn::ITarnPlug*> peers;
        plug->getConnections(peers);
        for (VelmorTarn::ITarnPlug* peer : peers) {
            // A peer that was not numbered above has no end to describe, so its connection is left
            // out.
            const auto found = ends.find(peer);
            if (found != ends.end()) summary.connections.push_back({end, found->second});
        }
    }
    // Kind leads, ahead of the GUID with which a key begins, so an audio connection from GUID 0x20
    // comes before a MIDI one from 0x10. Within a kind the source decides, then the destination.
    std::sort(summary.connections.begin(), summary.connections.end(), [](const auto& a, const auto& b) {
        return std::tuple_cat(std::tie(a.source.kind), a.source.key(), a.destination.key()) <
               std::tuple_cat(std::tie(b.source.kind), b.source.key(), b.destination.key());
    });
    VelmorTarn::ITarnDevice* master = busManager.getClockMaster();
    summary.clockMasterGuid = master != nullptr ? master->getGUID() : 0;
    // The master may be absent from the list; its name then comes straight from the device,
    // without the GUID that a shared name gets. A null master is dealt with first below, before
    // the search result is used.
    const auto found = std::find(devices.begin(), devices.end(), master);
    summary.clockMaster = master == nullptr           ? "(none)"
                          : found != devices.end() ? told[static_cast<std::size_t>(found - devices.begin())]
                                                   : nameInReport(deviceName(master));
    summary.sampleRate = busManager.getSampleRate();
    return summary;
}

void NetworkSummary::print(std::FILE* out, const std::string& title) const {
    std::fprintf(out, "%s\n", title.c_str());
    std::fprintf(out, "  Devices (%zu):\n", devices.size());
    // Columns are padded by what a terminal shows: a name with letters beyond ASCII has more bytes than columns.
    for (const DeviceLine& d : devices) {
        std::fprintf(out, "    %s %s%s  out: %u audio, %u MIDI, %u clock  in: %u audio, %u MIDI, %u clock\n",
                     platform::PaddedToWidth(nameInReport(d.name), kDeviceColumn).c_str(), hexGuid(d.guid).c_str(), d.placeholder ? " (missing)" : "", d.plugs[0][0],
                     d.plugs[0][1], d.plugs[0][2], d.plugs[1][0], d.plugs[1][1], d.plugs[1][2]);
    }
    std::fprintf(out, "  Connections (%zu), each end as device, direction, number among the device's plugs of "
                      "that kind, and the plug's name:\n",
                 connections.size());
    for (const ConnectionLine& c : connections) {
        std::fprintf(out, "    %s  %s -> %s\n", platform::PaddedToWidth(kindName(c.source.kind), kKindColumn).c_str(),
                     platform::PaddedToWidth(c.source.text(), kSourceColumn).c_str(), c.destination.text().c_str());
    }
    std::fprintf(out, "  Word-clock master: %s\n", clockMaster.c_str());
    std::fprintf(out, "  Sample rate: %u Hz\n", static_cast<unsigned>(sampleRate));
}

std::vector<std::string> NetworkSummary::differencesFrom(const NetworkSummary& other) const {
    std::vector<std::string> differences;
    const auto findDevice = [](const std::vector<DeviceLine>& list, const DeviceLine& d) {
        // The key includes the placeholder flag, so a device that is present in one snapshot and a
        // placeholder in the other gives two lines, one missing and one extra.
        return std::find_if(list.begin(), list.end(), [&d](const DeviceLine& x) { return x.key() == d.key(); });
    };
    for (const DeviceLine& d : other.devices) {
        const auto mine = findDevice(devices, d);
        if (mine == devices.end()) {
            differences.push_back("missing device: " + nameInReport(d.name) + " " + hexGuid(d.guid));
        } else if (!std::equal(&d.plugs[0][0], &d.plugs[0][0] + 2 * kPlugKinds, &mine->plugs[0][0])) {
            // The counters of both directions are compared as one run of 2 times 3 values, and the
            // device gets one line however many of them differ.
            differences.push_back("other plugs on " + nameInReport(d.name) + " " + hexGuid(d.guid));
        }
    }
    for (const DeviceLine& d : devices) {
        if (findDevice(other.devices, d) == other.devices.end()) {
            differences.push_back("extra device: " + nameInReport(d.name) + " " + hexGuid(d.guid));
        }
    }
    // Names are not part of a key, so a renamed plug or device is no difference here.
    const auto missingFrom = [](const ConnectionLine& c, const std::vector<ConnectionLine>& list) {
        return std::none_of(list.begin(), list.end(), [&c](const ConnectionLine& x) {
            return x.source.key() == c.source.key() && x.destination.key() == c.destination.key();
        });
    };
    for (const ConnectionLine& c : other.connections) {
        if (missingFrom(c, connections)) {
            differences.push_back("missing connection: " + c.source.text() + " -> " + c.destination.text());
        }
    }
    for (const ConnectionLine& c : connections) {
        if (missingFrom(c, other.connections)) {
            differences.push_back("extra connection: " + c.source.text() + " -> " + c.destination.text());
        }
    }
    // The GUIDs decide and the names only fill the message, so a renamed master gives no line.
    if (clockMasterGuid != other.clockMasterGuid) {
        differences.push_back("word-clock master " + clockMaster + " instead of " + other.clockMaster);
    }
    if (sampleRate != other.sampleRate) {
        differences.push_back("sample rate " + std::to_string(sampleRate) + " Hz instead of " +
                              std::to_string(other.sampleRate) + " Hz");
    }
    return differences;
}

std::vector<std::string> NetworkSummary::namesDifferingFrom(const NetworkSummary& other) const {
    std::vector<std::string> lines;
    const auto compare = [&lines](const PlugEnd& mine, const PlugEnd& theirs) {
        if (mine.name == theirs.name) return;
        std::string line = mine.device + " " + (mine.input ? "in " : "out ") + std::to_string(mine.number) +
                           " is named " + quotedInReport(mine.name) + ", not " + quotedInReport(theirs.name);
        // A source that feeds three destinations comes up in three connections; its line is kept
        // once, at its first appearance.
        if (std::find(lines.begin(), lines.end(), line) == lines.end()) lines.push_back(std::move(line));
    };
    for (const ConnectionLine& c : connections) {
        for (const ConnectionLine& o : other.connections) {
            if (c.source.key() != o.source.key() || c.destination.key() != o.destination.key()) continue;
            compare(c.source, o.source);
            compare(c.destination, o.destination);
        }
    }
    return lines;
}

}  // namespace demo
