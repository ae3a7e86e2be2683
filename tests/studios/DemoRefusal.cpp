#include "DemoRefusal.h"

#include <algorithm>
#include <optional>
#include <regex>
#include <set>

#include "BandwidthJudge.h"
#include "DemoPatchRequest.h"
#include "FileLinks.h"

namespace tarn_test::studios {

namespace {

// The lead-in as a pattern that matches it letter for letter.
std::string literal(const std::string& text) {
    static const std::regex kSpecial(R"([.^$|()\[\]{}*+?\\])");
    return std::regex_replace(text, kSpecial, R"(\$&)");
}

// The words from `from` to the end of the line in which `to` lies: a refusal whose names may hold line breaks of
// their own, whole.
std::string linesFrom(const std::string& words, std::size_t from, std::size_t to) {
    const std::size_t end = words.find('\n', to);
    return words.substr(from, end == std::string::npos ? std::string::npos : end - from);
}

struct Found {
    std::smatch match;
    std::string said;
    std::string fromThere;  // the words from the refusal on
};

// The first refusal of that shape after the lead-in; the pattern's first group is the file. Names in it are read by
// patterns that take any character, a line break too.
std::optional<Found> refusalIn(const std::string& words, const std::string& leadIn, const std::string& pattern) {
    const std::regex refusal(literal(leadIn) + pattern);
    Found found;
    if (!std::regex_search(words, found.match, refusal)) return std::nullopt;
    const auto at = static_cast<std::size_t>(found.match.position(0));
    found.said = linesFrom(words, at, at + static_cast<std::size_t>(found.match.length(0)));
    found.fromThere = words.substr(at);
    return found;
}

std::uint64_t hexNumber(const std::string& text) { return std::stoull(text, nullptr, 16); }

// The devices of the first bus that a plug-in drives.
std::set<std::uint64_t> drivenOnTheFirstBus(const GeneratedStudio& studio) {
    std::set<std::uint64_t> guids;
    for (const StudioDevice* device : studio.devicesOnBus(0, true)) guids.insert(device->guid);
    return guids;
}

// The devices the demo patches that cannot run at the patch's rate.
std::set<std::uint64_t> cannotRunAtTheRate(const GeneratedStudio& studio) {
    std::set<std::uint64_t> guids;
    for (const StudioDevice* device : studio.devicesOnBus(0, true)) {
        if (!holdsRate(device->kind->rates, studio.patch.rate)) guids.insert(device->guid);
    }
    return guids;
}

// A device the demo named for a rate it cannot run at: "<name> (0x<GUID>) cannot run at <rate> Hz and runs at <own>
// Hz", the devices apart by "; ", the last ending its line; a name may hold any character, a line break too. `list`:
// the words from the first name on. Where the list ends in them.
std::size_t judgeRateRefusal(const GeneratedStudio& studio, const std::string& list, PatchRefusalVerdict& verdict) {
    static const std::regex kDevice(
        R"((?:^|; )([\s\S]+?) \(0x([0-9A-F]{16})\) cannot run at ([0-9]+) Hz and runs at ([0-9]+) Hz)");
    std::set<std::uint64_t> named;
    std::size_t taken = 0;
    for (auto it = std::sregex_iterator(list.begin(), list.end(), kDevice); it != std::sregex_iterator(); ++it) {
        if (static_cast<std::size_t>(it->position(0)) != taken) break;  // a part that names no device
        taken += static_cast<std::size_t>(it->length(0));
        const std::string name = (*it)[1];
        const StudioDevice* device = studio.device(hexNumber((*it)[2]));
        if (device == nullptr) {
            verdict.faults.push_back("\"" + name + "\" names no device of the studio");
            continue;
        }
        if (!named.insert(device->guid).second) verdict.faults.push_back(name + " named twice");
        if (name != device->shownName()) {
            verdict.faults.push_back("\"" + name + "\" is not the name " + device->shownName() + " shows");
        }
        const int rate = std::stoi((*it)[3]);
        const int own = std::stoi((*it)[4]);
        if (rate != studio.patch.rate) {
            verdict.faults.push_back(name + " named for " + std::to_string(rate) + " Hz, not the patch's " +
                                     std::to_string(studio.patch.rate) + " Hz");
        }
        if (own == studio.patch.rate || !holdsRate(device->kind->rates, own)) {
            verdict.faults.push_back(name + " keeps " + std::to_string(own) + " Hz, no rate of its own");
        }
    }
    const std::size_t lineEnd = std::min(list.find('\n', taken), list.size());
    if (lineEnd != taken) verdict.faults.push_back("\"" + list.substr(taken, lineEnd - taken) + "\" names no device");
    if (named != cannotRunAtTheRate(studio)) {
        std::string which;
        for (const std::uint64_t guid : cannotRunAtTheRate(studio)) which += " " + deviceText(studio, guid);
        verdict.faults.push_back("the devices that cannot run at " + std::to_string(studio.patch.rate) +
                                 " Hz are not those named; they are:" + (which.empty() ? " none" : which));
    }
    return lineEnd;
}

// The ends the demo looks a connection's devices up by, in its order: the sending device first.
std::vector<std::pair<std::string, std::uint64_t>> endsInTurn(const PatchConnection& connection) {
    std::vector<std::pair<std::string, std::uint64_t>> ends;
    if (connection.from.guid != 0) ends.emplace_back("from", connection.from.guid);
    if (connection.to.guid != 0) ends.emplace_back("to", connection.to.guid);
    return ends;
}

// An entry naming a device the demo does not find among those a plug-in drives on the first bus: only where the
// studio's file holds the device and no plug-in drives it, at the first entry the demo looks such a device up by (the
// master before the connections, the connections in the demo's order), the rate run at and the connections before
// it with room.
void judgeDeviceWithoutPlugIn(const GeneratedStudio& studio, const std::string& entry, std::uint64_t guid,
                              PatchRefusalVerdict& verdict) {
    const StudioDevice* device = studio.device(guid);
    if (device == nullptr) {
        verdict.faults.push_back(entry + " names a GUID the studio's file does not hold");
    } else if (device->plugIn()) {
        verdict.faults.push_back(entry + " names " + deviceText(studio, guid) + ", which a plug-in drives");
    }
    const std::set<std::uint64_t> driven = drivenOnTheFirstBus(studio);
    std::string first;
    std::optional<std::size_t> firstConnection;
    if (studio.patch.clockMaster && driven.count(*studio.patch.clockMaster) == 0) {
        first = "patch.clockMaster";
    } else {
        for (const std::size_t i : demoConnectionOrder(studio.patch)) {
            for (const auto& [side, end] : endsInTurn(studio.patch.connections[i])) {
                if (first.empty() && driven.count(end) == 0) {
                    first = "patch.connections[" + std::to_string(i) + "]." + side + ".device";
                    firstConnection = i;
                }
            }
            if (!first.empty()) break;
        }
    }
    if (first != entry) {
        verdict.faults.push_back("the first entry naming a device no plug-in drives on the first bus is " +
                                 (first.empty() ? std::string("none") : first) + ", not " + entry);
        return;
    }
    const std::uint64_t asked = firstConnection ? (entry.find(".from.") != std::string::npos
                                                       ? studio.patch.connections[*firstConnection].from.guid
                                                       : studio.patch.connections[*firstConnection].to.guid)
                                                : *studio.patch.clockMaster;
    if (asked != guid) verdict.faults.push_back(entry + " names " + deviceText(studio, asked) + ", not the GUID said");
    if (firstConnection) {
        const BusVerdict before = judgeBus(studio, requestOfDemoPatch(studio, *firstConnection, false));
        if (!before.fits()) verdict.faults.push_back("the connections before it do not fit: " + before.text());
    }
}

}  // namespace

bool everyRoomRefusalNamesADevice(const std::string& words) {
    static const std::string kRefusal = "code 1005 (";
    // The name as the other programs give it, whatever characters it holds, then its GUID.
    static const std::regex kNamed(
        R"(Insufficient isochronous channels or bus bandwidth\. The bus has no room left for the streams of )"
        R"([\s\S]+? \([0-9a-f]{16}\)\.\))");
    for (std::size_t at = words.find(kRefusal); at != std::string::npos; at = words.find(kRefusal, at + 1)) {
        const auto reason = words.begin() + static_cast<std::ptrdiff_t>(at + kRefusal.size());
        if (!std::regex_search(reason, words.end(), kNamed, std::regex_constants::match_continuous)) return false;
    }
    return true;
}

PatchRefusalVerdict judgePatchRefusal(const GeneratedStudio& studio, const std::string& words,
                                      const std::string& leadIn) {
    PatchRefusalVerdict verdict;
    const auto roomRefusalNamesADevice = [&verdict](const Found& found) {
        if (!everyRoomRefusalNamesADevice(found.fromThere)) {
            verdict.faults.push_back("the refusal for want of room names no device whose streams found none");
        }
    };

    // The rate, set before anything is connected.
    if (const auto found = refusalIn(words, leadIn, R"((.*?): patch\.rate: ([\s\S]*))")) {
        verdict.refusal = PatchRefusal::Rate;
        verdict.file = found->match[1];
        const std::size_t listed = judgeRateRefusal(studio, found->match[2], verdict);
        verdict.said = linesFrom(words, static_cast<std::size_t>(found->match.position(0)),
                                 static_cast<std::size_t>(found->match.position(2)) + listed);
        return verdict;
    }
    if (!cannotRunAtTheRate(studio).empty()) {
        std::string which;
        for (const std::uint64_t guid : cannotRunAtTheRate(studio)) which += " " + deviceText(studio, guid);
        verdict.faults.push_back("the patch at " + std::to_string(studio.patch.rate) +
                                 " Hz was not refused for the devices that cannot run at it:" + which);
    }

    // An entry naming a device no plug-in recognised.
    if (const auto found = refusalIn(words, leadIn,
                                R"((.*?): (patch\.clockMaster|patch\.connections\[[0-9]+\]\.(?:from|to)\.device): )"
                                R"(no device a plug-in recognised has the GUID 0x([0-9A-F]{16}))")) {
        verdict.refusal = PatchRefusal::DeviceWithoutPlugIn;
        verdict.file = found->match[1];
        verdict.said = found->said;
        judgeDeviceWithoutPlugIn(studio, found->match[2], hexNumber(found->match[3]), verdict);
        return verdict;
    }

    // The master's clock, refused for want of room: to the computer in the patch's last step (the whole patch fits,
    // and the computer that follows the clock then finds no room for what it sends), to a device in its first (the
    // master's streams find no room at the speed the two of them give the bus).
    if (const auto found = refusalIn(words, leadIn,
                                R"((?:(.*?): patch\.clockMaster|the studio's word-clock master): [\s\S]*? -> )"
                                R"(([\s\S]*?) clock in [0-9]+: code 1005 )")) {
        verdict.file = found->match[1];
        verdict.said = found->said;
        roomRefusalNamesADevice(*found);
        static const std::regex kGuid(R"(\(0x([0-9A-F]{16})\)$)");
        const std::string slaveText = found->match[2];
        std::smatch guid;
        if (!std::regex_search(slaveText, guid, kGuid)) {
            verdict.refusal = PatchRefusal::ClockToADevice;
            verdict.faults.push_back("the clock link refused names no device by its GUID: " + slaveText);
            return verdict;
        }
        const std::uint64_t slave = hexNumber(guid[1]);
        if (slave == studio.buses[0].computerGuid) {
            verdict.refusal = PatchRefusal::ClockToTheComputer;
            const BusVerdict before = judgeBus(studio, requestOfDemoComputerClock(studio, false));
            const BusVerdict with = judgeBus(studio, requestOfDemoComputerClock(studio, true));
            if (!before.fits()) {
                verdict.faults.push_back("the patch before the computer's clock does not fit: " + before.text());
            }
            if (with.fits()) {
                verdict.faults.push_back("the bus has room for the computer following the master's clock: " +
                                         with.text());
            }
            return verdict;
        }
        verdict.refusal = PatchRefusal::ClockToADevice;
        if (studio.device(slave) == nullptr) {
            verdict.faults.push_back("the clock link refused names no device of the studio: " + slaveText);
            return verdict;
        }
        const BusVerdict judged = judgeBus(studio, requestOfDemoClockLink(studio, slave));
        if (judged.fits()) {
            verdict.faults.push_back("the bus has room for the word-clock master's streams: " + judged.text());
        }
        return verdict;
    }

    // A connection refused for want of room: its streams find none beside those the connections made before it
    // take, where those before it fit.
    if (const auto found =
            refusalIn(words, leadIn, R"((.*?): patch\.connections\[([0-9]+)\]: [\s\S]*?: code 1005 )")) {
        verdict.refusal = PatchRefusal::Connection;
        verdict.file = found->match[1];
        verdict.said = found->said;
        roomRefusalNamesADevice(*found);
        const std::size_t refused = std::stoul(found->match[2]);
        if (refused >= studio.patch.connections.size()) {
            verdict.faults.push_back("the patch has no connection " + std::to_string(refused));
            return verdict;
        }
        const BusVerdict before = judgeBus(studio, requestOfDemoPatch(studio, refused, false));
        const BusVerdict with = judgeBus(studio, requestOfDemoPatch(studio, refused, true));
        if (!before.fits()) verdict.faults.push_back("the connections before it do not fit: " + before.text());
        if (with.fits()) {
            verdict.faults.push_back("the bus has room for connection " + std::to_string(refused) + ": " +
                                     with.text());
        }
    }
    return verdict;
}

}  // namespace tarn_test::studios
