// The links of a configuration file of a generated studio's first bus as the judge reads them (ConfigurationFile.h,
// the judges' own reader), so that two files written by different programs can be compared link by link: a device's
// plug is known by the device's GUID, the plug's kind and direction and its number among the device's plugs of that
// kind and direction in the file's order (every writer lists a device's plugs as the device gives them); the
// computer's plugs are made for the devices it is joined to and numbered as each program lays out its streams, so
// its end of a link is the computer. What tells what of a file: a link lost, added or changed (a device's plug
// linked to another plug of its kind than before; a device's output that reaches the computer from another plug is
// lost and added, the computer's plugs being known by none), a device whose audio is linked while no word-clock link
// reaches it (neither fed by a master nor feeding a slave), a linked device whose profile runs at another rate than
// the network's.
#pragma once

#include <compare>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ConfigurationFile.h"
#include "GeneratedStudio.h"

namespace tarn_test::studios {

// Where the devices of a file stand on the network: each for itself (a configuration), or each place of a template
// for the live device it went to (a place that went to none takes no part: its links are not the network's).
class Places {
public:
    Places() = default;
    explicit Places(std::map<std::uint64_t, std::uint64_t> given) : m_given(std::move(given)), m_own(false) {}
    // The live device the file's device of that GUID stands for; none where it takes no part.
    std::optional<std::uint64_t> of(std::uint64_t guid) const;

private:
    std::map<std::uint64_t, std::uint64_t> m_given;
    bool m_own = true;
};

struct LinkEnd {
    std::uint64_t guid = 0;  // the device's; the computer's own is not kept (computer)
    bool computer = false;
    int number = 0;  // the plug's among the device's plugs of the link's kind and direction, from 1; 0 for the computer
    auto operator<=>(const LinkEnd&) const = default;
};

struct FileLink {
    FilePlugKind kind = FilePlugKind::Audio;
    LinkEnd from;  // an output
    LinkEnd to;    // an input
    auto operator<=>(const FileLink&) const = default;
};

// The links of the file's first bus between devices that take part, each as often as the file makes it, each end
// at the live device it stands for.
std::multiset<FileLink> linksOf(const ConfigurationFile& file, const Places& places = {});

struct LinkChanges {
    std::vector<FileLink> lost;
    std::vector<FileLink> added;
    std::vector<std::pair<FileLink, FileLink>> changed;  // before, after: one device's plug linked elsewhere
    bool none() const { return lost.empty() && added.empty() && changed.empty(); }
};
LinkChanges compareLinks(const std::multiset<FileLink>& before, const std::multiset<FileLink>& after);

// "audio: the QD4 (4c7e150d4000ab01) out 3 -> the computer"; the devices named as the studio names them.
std::string linkText(const GeneratedStudio& studio, const FileLink& link);
// One line each, "lost: ...", "added: ...", "changed: ... became ..."; empty for none.
std::string changesText(const GeneratedStudio& studio, const LinkChanges& changes);

// The devices of the file's first bus that take part whose audio is linked to another that does while none of their
// word-clock plugs is linked (a master that takes no part hands its clock to a device it clocks that does), by the
// GUID they stand at (the computer as 0), in the file's order.
std::vector<std::uint64_t> unclockedDevices(const ConfigurationFile& file, const Places& places = {});
// Whether a word-clock output of the file's first bus feeds an input: without one the network has no word-clock
// master, and the enabler loads no such file (it disconnects every device, then fails for want of a master).
bool holdsAWordClockLink(const ConfigurationFile& file);
// The devices of the file's first bus that take part, with a link, whose profile says another rate than `rate` (a
// device whose profile gives none, MIDI alone, runs at whatever rate it has), by the GUID they stand at (the
// computer as 0), with the rate it says.
std::map<std::uint64_t, std::uint32_t> devicesAtAnotherRate(const ConfigurationFile& file, std::uint32_t rate,
                                                            const Places& places = {});

// A device by GUID as the judge names it: the studio's name for it and its GUID; 0 is the computer.
std::string deviceText(const GeneratedStudio& studio, std::uint64_t guid);

}  // namespace tarn_test::studios
