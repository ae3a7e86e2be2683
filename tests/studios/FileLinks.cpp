/*
 * Reduces the first bus of a configuration file to a multiset of links whose ends do not depend on
 * the program that wrote it, takes the difference of two such multisets and words the result.
 * Places decides at which live device an end stands, and a device it gives no place has no links
 * in the multiset. The checks for unclocked devices and differing rates walk the devices directly
 * and give the computer as GUID 0.
 */
#include "FileLinks.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

namespace tarn_test::studios {

namespace {

const char* kindText(FilePlugKind kind) {
    switch (kind) {
    case FilePlugKind::Audio:
        return "audio";
    case FilePlugKind::MIDI:
        return "MIDI";
    case FilePlugKind::Clock:
        return "word clock";
    case FilePlugKind::Other:
        break;
    }
    return "other";
}

// Where a device of the file stands, as an end of a link; none where it takes no part.
std::optional<LinkEnd> standing(const FileDevice& device, const Places& places) {
    // The computer is settled before Places is asked, so it takes part even under a template whose
    // places do not list it.
    if (device.computer) return LinkEnd{0, true, 0};
    const std::optional<std::uint64_t> guid = places.of(device.guid);
    if (!guid) return std::nullopt;
    return LinkEnd{*guid, false, 0};
}

// The plug's number among its device's plugs of its kind and direction, from 1.
int numberOf(const FilePlug& plug) {
    // The plug is found by address, so it must be the element in its device's own list; a copy
    // would get the full count. With plugs audio out, MIDI in, audio out, the last gets 2: the
    // MIDI input is passed over and the count stops at the plug itself.
    int number = 0;
    for (const FilePlug& other : plug.device->plugs) {
        if (other.kind == plug.kind && other.input == plug.input) ++number;
        if (&other == &plug) break;
    }
    return number;
}

std::optional<LinkEnd> endOf(const FilePlug& plug, const Places& places) {
    std::optional<LinkEnd> end = standing(*plug.device, places);
    // The computer's end keeps 0, so links from one plug to different computer plugs compare
    // equal.
    if (end && !end->computer) end->number = numberOf(plug);
    return end;
}

std::string endText(const GeneratedStudio& studio, const LinkEnd& end, bool input) {
    if (end.computer) return "the computer";
    return deviceText(studio, end.guid) + (input ? " in " : " out ") + std::to_string(end.number);
}

// Whether two links join one device's plug, the same end of both, to different places.
bool samePlugLinkedElsewhere(const FileLink& a, const FileLink& b) {
    if (a.kind != b.kind) return false;
    // The links come from opposite differences and so are never equal: where one end matches, the
    // other differs. A computer end may not match, as it is the same in every link to the computer
    // and would pair links of unrelated devices.
    return (!a.from.computer && a.from == b.from) || (!a.to.computer && a.to == b.to);
}

}  // namespace

std::optional<std::uint64_t> Places::of(std::uint64_t guid) const {
    // A default Places gives each GUID back, while one built from an empty map gives none.
    if (m_own) return guid;
    const auto found = m_given.find(guid);
    if (found == m_given.end()) return std::nullopt;
    return found->second;
}

std::multiset<FileLink> linksOf(const ConfigurationFile& file, const Places& places) {
    std::multiset<FileLink> links;
    for (const FileDevice& device : file.firstBus()) {
        for (const FilePlug& plug : device.plugs) {
            // Peers are recorded at both ends of a link, so going by outputs alone takes each link
            // once, from output to input.
            if (plug.input) continue;
            const std::optional<LinkEnd> from = endOf(plug, places);
            if (!from) continue;
            for (const FilePlug* peer : plug.peers) {
                const std::optional<LinkEnd> to = endOf(*peer, places);
                if (to) links.insert({plug.kind, *from, *to});
            }
        }
    }
    return links;
}

LinkChanges compareLinks(const std::multiset<FileLink>& before, const std::multiset<FileLink>& after) {
    LinkChanges changes;
    // Both multisets are sorted by the order set_difference uses, and repeats count: a link made
    // twice before and once after is lost once.
    std::set_difference(before.begin(), before.end(), after.begin(), after.end(), std::back_inserter(changes.lost));
    std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::back_inserter(changes.added));
    // A plug that lost one link and gained another of its kind: changed.
    for (auto lost = changes.lost.begin(); lost != changes.lost.end();) {
        const auto added = std::find_if(changes.added.begin(), changes.added.end(),
                                        [&](const FileLink& link) { return samePlugLinkedElsewhere(*lost, link); });
        if (added == changes.added.end()) {
            ++lost;
            continue;
        }
        // The pair is copied before the erasures, which invalidate both iterators. Taking the
        // added link out keeps it from being paired with a second lost one.
        changes.changed.emplace_back(*lost, *added);
        changes.added.erase(added);
        lost = changes.lost.erase(lost);
    }
    return changes;
}

std::string deviceText(const GeneratedStudio& studio, std::uint64_t guid) {
    if (guid == 0) return "the computer";
    char text[24];
    std::snprintf(text, sizeof text, "%016" PRIx64, guid);
    const StudioDevice* device = studio.device(guid);
    return (device != nullptr ? "the " + device->shownName() : std::string("a device not of the studio")) + " (" +
           text + ")";
}

std::string linkText(const GeneratedStudio& studio, const FileLink& link) {
    return std::string(kindText(link.kind)) + ": " + endText(studio, link.from, false) + " -> " +
           endText(studio, link.to, true);
}

std::string changesText(const GeneratedStudio& studio, const LinkChanges& changes) {
    std::string text;
    for (const FileLink& link : changes.lost) text += "\n  lost: " + linkText(studio, link);
    for (const FileLink& link : changes.added) text += "\n  added: " + linkText(studio, link);
    for (const auto& [before, after] : changes.changed) {
        text += "\n  changed: " + linkText(studio, before) + " became " + linkText(studio, after);
    }
    return text;
}

std::vector<std::uint64_t> unclockedDevices(const ConfigurationFile& file, const Places& places) {
    std::vector<std::uint64_t> unclocked;
    for (const FileDevice& device : file.firstBus()) {
        const std::optional<LinkEnd> end = standing(device, places);
        if (!end) continue;
        // Audio to a device that takes no part goes nowhere; a clock from a master that takes none comes from the
        // device that stands in for it (the first it clocks that takes part), this one or another.
        const auto linked = [&](FilePlugKind kind, bool toAnyDevice) {
            // Inputs and outputs both count, so a device that feeds a clock passes just as one
            // that receives it.
            return std::any_of(device.plugs.begin(), device.plugs.end(), [&](const FilePlug& plug) {
                return plug.kind == kind && std::any_of(plug.peers.begin(), plug.peers.end(), [&](const FilePlug* peer) {
                           return toAnyDevice || standing(*peer->device, places).has_value();
                       });
            });
        };
        if (linked(FilePlugKind::Audio, false) && !linked(FilePlugKind::Clock, true)) unclocked.push_back(end->guid);
    }
    return unclocked;
}

bool holdsAWordClockLink(const ConfigurationFile& file) {
    return std::any_of(file.firstBus().begin(), file.firstBus().end(), [](const FileDevice& device) {
        return device.clocksOthers();
    });
}

std::map<std::uint64_t, std::uint32_t> devicesAtAnotherRate(const ConfigurationFile& file, std::uint32_t rate,
                                                            const Places& places) {
    std::map<std::uint64_t, std::uint32_t> another;
    for (const FileDevice& device : file.firstBus()) {
        const std::optional<LinkEnd> end = standing(device, places);
        if (!end || device.profileSampleRate == 0 || device.profileSampleRate == rate) continue;
        const bool linked = std::any_of(device.plugs.begin(), device.plugs.end(),
                                        [](const FilePlug& plug) { return !plug.peers.empty(); });
        // A link of whatever kind or direction is enough, even to a device that takes no part. If
        // two devices stand at one GUID, the later rate replaces the earlier.
        if (linked) another[end->guid] = device.profileSampleRate;
    }
    return another;
}

}  // namespace tarn_test::studios
