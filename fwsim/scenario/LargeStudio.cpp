#include "fwsim/scenario/LargeStudio.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "fwsim/scenario/LargeStudioFamilies.h"

namespace fwsim {

namespace {

using large_studio::Family;
using large_studio::kFamilies;
using large_studio::Naming;

constexpr std::uint64_t kComputerGuid = 0x000A270000000001;
// The family table's groups are numbered from 0.
constexpr int kGroups = [] {
    int groups = 0;
    for (const Family& family : kFamilies) groups = std::max(groups, family.group + 1);
    return groups;
}();
constexpr int kSampleRate = 48000;
constexpr int kFastestChainSpeed = 400;  // the computer's and every family's but the VTR08's

// The devices whose outputs the patch fans out, by their row in the family table: audio from the first test
// node, the KSV (also the word-clock master) and the RJ6 of the first round, MIDI from the KSV and the RJ6 (the
// other families take no MIDI from a test node). Only they and the computer transmit; every other device
// listens, so the bandwidth the patch takes does not grow with the studio.
constexpr std::size_t kAudioSourceRows[] = {0, 2, 5};
constexpr std::size_t kMidiSourceRows[] = {2, 5};
constexpr std::size_t kClockMasterRow = 2;
// The computer plays into the second audio input of each round's ZK16 and of the first WV9.
constexpr std::size_t kPlaybackRow = 4;
constexpr std::size_t kSynthRow = 6;

struct Device {
    const Family* family;
    std::size_t row;    // in the family table
    int round;          // how many times the table had been gone through before this device
    std::uint64_t guid;
    std::string name;   // empty: the device names itself
};

std::string letters(int k) {
    std::string text;
    for (++k; k > 0; k = (k - 1) / 26) text.insert(text.begin(), static_cast<char>('A' + (k - 1) % 26));
    return text;
}

std::string nameOf(const Family& family, int ordinal) {
    switch (family.naming) {
    case Naming::Letters:
        return family.namePrefix + letters(ordinal);
    case Naming::Numbered:
        return ordinal == 0 ? std::string(family.namePrefix) : family.namePrefix + (" " + std::to_string(ordinal + 1));
    case Naming::None:
        break;
    }
    return {};
}

std::string hexGuid(std::uint64_t guid) {
    char text[19];
    std::snprintf(text, sizeof text, "0x%016" PRIX64, guid);
    return text;
}

std::vector<Device> devicesOf(int count) {
    std::vector<Device> devices;
    int ordinals[kGroups] = {};
    constexpr std::size_t rows = std::size(kFamilies);
    for (int i = 0; i < count; ++i) {
        const std::size_t row = static_cast<std::size_t>(i) % rows;
        const Family& family = kFamilies[row];
        const int ordinal = ordinals[family.group]++;
        devices.push_back({&family, row, static_cast<int>(static_cast<std::size_t>(i) / rows),
                           family.firstGuid + static_cast<std::uint64_t>(ordinal) * family.guidStep,
                           nameOf(family, ordinal)});
    }
    // The bus is a daisy chain in this order: the slower devices end it, as the built-in studio's recorder does,
    // so that no device is reached through one of them at its lower speed.
    std::stable_partition(devices.begin(), devices.end(),
                          [](const Device& device) { return device.family->speed >= kFastestChainSpeed; });
    return devices;
}

std::string paramsOf(const Device& device) {
    std::string params = device.family->params;
    const std::string placeholder = "{name}";
    if (const std::size_t at = params.find(placeholder); at != std::string::npos) {
        params.replace(at, placeholder.size(), device.name);
    }
    return params;
}

// What the patch calls a device in the names of the computer's streams.
std::string shownName(const Device& device) {
    return device.name.empty() ? std::string(device.family->namePrefix) : device.name;
}

void writeNodes(std::ostream& out, const std::vector<Device>& devices) {
    for (std::size_t i = 0; i < devices.size(); ++i) {
        const Device& device = devices[i];
        out << "        { \"model\": \"" << device.family->model << "\", \"guid\": \"" << hexGuid(device.guid)
            << "\", \"speed\": " << device.family->speed << ",\n          \"params\": { " << paramsOf(device)
            << " } }" << (i + 1 < devices.size() ? ",\n" : "\n");
    }
}

std::string deviceEnd(const Device& device, int plug) {
    return "{ \"device\": \"" + hexGuid(device.guid) + "\", \"plug\": " + std::to_string(plug) + " }";
}

std::string computerEnd(const std::string& name) { return "{ \"computer\": \"" + name + "\" }"; }

class PatchWriter {
public:
    explicit PatchWriter(const std::vector<Device>& devices) : m_devices(devices) {
        for (std::size_t row : kAudioSourceRows) m_audioSources.push_back(&first(row));
        for (std::size_t row : kMidiSourceRows) m_midiSources.push_back(&first(row));
    }

    std::string text() {
        for (std::size_t i = 0; i < m_devices.size(); ++i) {
            listen(i, "audio", m_audioSources, &large_studio::PlugCounts::audioOut);
            listen(i, "midi", m_midiSources, &large_studio::PlugCounts::midiOut);
        }
        for (const Device* source : m_audioSources) {
            connect("audio", deviceEnd(*source, 1), computerEnd("From " + shownName(*source)));
        }
        for (const Device& device : m_devices) {
            if (device.row == kPlaybackRow) {
                connect("audio", computerEnd("Playback " + std::to_string(device.round + 1)), deviceEnd(device, 2));
            } else if (device.row == kSynthRow && device.round == 0) {
                connect("audio", computerEnd("Synth"), deviceEnd(device, 2));
            }
        }
        std::ostringstream out;
        out << "  \"patch\": {\n    \"rate\": " << kSampleRate << ",\n    \"clockMaster\": \""
            << hexGuid(first(kClockMasterRow).guid) << "\",\n    \"connections\": [\n";
        for (std::size_t i = 0; i < m_connections.size(); ++i) {
            out << "      " << m_connections[i] << (i + 1 < m_connections.size() ? ",\n" : "\n");
        }
        out << "    ]\n  }\n";
        return out.str();
    }

private:
    // The first round's device of that row of the family table.
    const Device& first(std::size_t row) const {
        return *std::find_if(m_devices.begin(), m_devices.end(),
                             [row](const Device& device) { return device.row == row && device.round == 0; });
    }

    // Device i hears one source on its first input of the kind: a source hears the next source, every other
    // device the sources and their outputs in turn, so that the cables spread over all the sources' plugs.
    void listen(std::size_t i, const char* kind, const std::vector<const Device*>& sources,
                int large_studio::PlugCounts::*outputs) {
        const Device& device = m_devices[i];
        const std::size_t count = sources.size();
        for (std::size_t s = 0; s < count; ++s) {
            if (sources[s] == &device) {
                connect(kind, deviceEnd(*sources[(s + 1) % count], 1), deviceEnd(device, 1));
                return;
            }
        }
        const Device& source = *sources[i % count];
        const int turn = static_cast<int>(i / count);
        connect(kind, deviceEnd(source, turn % (source.family->plugs.*outputs) + 1), deviceEnd(device, 1));
    }

    void connect(const char* kind, const std::string& from, const std::string& to) {
        m_connections.push_back(std::string("{ \"kind\": \"") + kind + "\", \"from\": " + from + ", \"to\": " + to +
                                " }");
    }

    const std::vector<Device>& m_devices;
    std::vector<const Device*> m_audioSources;
    std::vector<const Device*> m_midiSources;
    std::vector<std::string> m_connections;
};

}  // namespace

std::string largeStudioScenario(int devices, StudioPatch patch) {
    if (devices < kLargeStudioMinDevices || devices > kLargeStudioMaxDevices) {
        throw std::out_of_range("a large studio has " + std::to_string(kLargeStudioMinDevices) + " to " +
                                std::to_string(kLargeStudioMaxDevices) + " devices, not " + std::to_string(devices));
    }
    const std::vector<Device> studio = devicesOf(devices);
    std::ostringstream out;
    out << "{\n  \"name\": \"Large studio (" << devices << " devices)\",\n  \"controllers\": [\n    {\n"
        << "      \"computer\": { \"guid\": \"" << hexGuid(kComputerGuid)
        << "\", \"speed\": 400, \"maxRec\": 10 },\n      \"nodes\": [\n";
    writeNodes(out, studio);
    out << "      ]\n    }\n  ]" << (patch == StudioPatch::Patched ? ",\n" : "\n");
    if (patch == StudioPatch::Patched) out << PatchWriter(studio).text();
    out << "}\n";
    return out.str();
}

}  // namespace fwsim
