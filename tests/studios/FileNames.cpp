/*
 * Collects the nicknames and plug names a configuration file gives its devices, keyed by the live
 * device they stand for, and compares them with an earlier file, with names the devices keep or
 * with the studio's own. Each comparison returns one line per difference, byte for byte. A name
 * with no counterpart on the other side is passed over, so an empty result does not show that both
 * sides hold the same devices.
 */
#include "FileNames.h"

#include <optional>

namespace tarn_test::studios {

namespace {

// A name as a line shows it: quoted, every byte as it is.
std::string quoted(const std::string& name) { return "\"" + name + "\""; }

// The name expected goes in as before and the one found as after; what ends the line by telling
// where the expected name comes from.
void compareNickname(const GeneratedStudio& studio, std::uint64_t guid, const std::string& before,
                     const std::string& after, const char* what, std::vector<std::string>& lines) {
    if (before == after) return;
    lines.push_back(deviceText(studio, guid) + " is named " + quoted(after) + ", not " + quoted(before) + " " + what);
}

std::string kindText(FilePlugKind kind) {
    switch (kind) {
    case FilePlugKind::Audio: return "audio";
    case FilePlugKind::MIDI: return "MIDI";
    case FilePlugKind::Clock: return "word-clock";
    case FilePlugKind::Other: break;
    }
    return "other";
}

std::string plugText(const GeneratedStudio& studio, const FilePlugPlace& place) {
    return deviceText(studio, place.device.guid) + " " + kindText(place.kind) + (place.input ? " in " : " out ") +
           std::to_string(place.device.number);
}

}  // namespace

FileNames namesOf(const ConfigurationFile& file, const Places& places) {
    FileNames names;
    for (const FileDevice& device : file.firstBus()) {
        if (device.computer) continue;
        const std::optional<std::uint64_t> guid = places.of(device.guid);
        if (!guid) continue;
        names.nicknames[*guid] = device.nickname;
        std::map<std::pair<FilePlugKind, bool>, int> numbers;
        for (const FilePlug& plug : device.plugs) {
            // A new entry starts at 0, so the first plug of a kind and direction gets 1, the same
            // numbering the links use. Plugs without a link are counted and kept too.
            const int number = ++numbers[{plug.kind, plug.input}];
            names.plugs.emplace(FilePlugPlace{{*guid, false, number}, plug.kind, plug.input}, plug.name);
        }
    }
    return names;
}

FileNames namesOf(const std::string& text, const Places& places) {
    return namesOf(readConfigurationFile(text), places);
}

std::vector<std::string> nicknamesChanged(const GeneratedStudio& studio, const FileNames& before,
                                          const FileNames& after) {
    std::vector<std::string> lines;
    for (const auto& [guid, name] : after.nicknames) {
        const auto was = before.nicknames.find(guid);
        // An empty nickname is compared like any other, so one that was lost shows as a change to
        // "".
        if (was != before.nicknames.end()) compareNickname(studio, guid, was->second, name, "as before", lines);
    }
    return lines;
}

std::vector<std::string> namesChanged(const GeneratedStudio& studio, const FileNames& before, const FileNames& after) {
    // Nicknames come first, then plugs, so a device renamed along with a plug named after it gives
    // its own line before the plug's.
    std::vector<std::string> lines = nicknamesChanged(studio, before, after);
    for (const auto& [place, name] : after.plugs) {
        const auto was = before.plugs.find(place);
        if (was == before.plugs.end() || was->second == name) continue;
        lines.push_back(plugText(studio, place) + " is named " + quoted(name) + ", not " + quoted(was->second) +
                        " as before");
    }
    return lines;
}

std::vector<std::string> namesNotOnTheDevices(const GeneratedStudio& studio, const FileNames& file,
                                              const std::map<std::uint64_t, std::string>& kept) {
    std::vector<std::string> lines;
    for (const auto& [guid, name] : file.nicknames) {
        const auto own = kept.find(guid);
        if (own == kept.end()) continue;
        // The file's name is the expected one here and the device's own the one found, so the line
        // leads with what the device keeps.
        compareNickname(studio, guid, name, own->second, "as the file says: the device keeps it", lines);
    }
    return lines;
}

std::vector<std::string> namesNotTheStudios(const GeneratedStudio& studio, const FileNames& file) {
    std::vector<std::string> lines;
    for (const StudioDevice* device : studio.devices()) {
        // Devices of other kinds are not compared, whatever nickname the file gives them.
        if (device->kind->variation != Variation::KsvNickname) continue;
        const auto named = file.nicknames.find(device->guid);
        if (named != file.nicknames.end()) {
            compareNickname(studio, device->guid, device->nickname, named->second, "as the studio names it", lines);
        }
    }
    return lines;
}

}  // namespace tarn_test::studios
