// The demo on generated studios (tarn_demo --scenario FILE, as a person runs it): it patches, saves, restores and
// compares, and its report is true to the studio: the devices it lists are the studio's devices a plug-in drives on
// the first bus, named as they name themselves (with their GUIDs where two show one name); those it leaves out are
// the others, each for its own reason (those on another bus by the model their ROM gives and their GUIDs); the exit
// code says which. A patch at a rate some of its devices cannot run at is refused naming exactly those devices; a
// patch the bus has no room for is refused where the bandwidth judge says its streams do not fit, at the word-clock
// link or the connection whose streams find no room, naming the device whose streams found none. The configuration
// it saves clocks the computer where the computer carries audio; the names the studio gives come through.
#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "BandwidthJudge.h"
#include "ConfigurationFile.h"
#include "DemoPatchRequest.h"
#include "DemoRun.h"
#include "FileNames.h"
#include "FileText.h"
#include "SeedStudio.h"

namespace tarn_test::studios {
namespace {

namespace fs = std::filesystem;

constexpr int kExitRestoredEqual = 0;
constexpr int kExitFailed = 2;
constexpr int kExitDevicesLeftOut = 3;
const char kEqual[] = "The restored network is the patched one.";

// A GUID as the demo's report prints it: 16 lower-case hexadecimal digits.
std::string reportGuid(std::uint64_t guid) {
    char text[17];
    std::snprintf(text, sizeof text, "%016" PRIx64, guid);
    return text;
}

// A part of the report: from the line that begins with `start` to the next empty line.
std::string section(const std::string& report, const std::string& start) {
    const std::size_t from = report.find(start);
    if (from == std::string::npos) return {};
    const std::size_t to = report.find("\n\n", from);
    return report.substr(from, to == std::string::npos ? std::string::npos : to - from);
}

// The devices the first summary of the report lists ("    <name> <GUID>  out: ..."), by GUID.
std::map<std::string, std::string> listedDevices(const std::string& report) {
    static const std::regex kDevice(R"(^    (.+?) +([0-9a-f]{16})  out: )");
    std::map<std::string, std::string> devices;
    std::istringstream lines(section(report, "  Devices ("));
    for (std::string line; std::getline(lines, line);) {
        std::smatch match;
        if (std::regex_search(line, match, kDevice)) devices[match[2]] = match[1];
    }
    return devices;
}

// The devices named at either end of the first summary's connections.
std::set<std::string> connectedNames(const std::string& report) {
    static const std::regex kConnection(R"(^    (audio|MIDI|midi|word clock) +(.+) out [0-9]+ ".*" +-> (.+) in [0-9]+ ")");
    std::set<std::string> names;
    std::istringstream lines(section(report, "  Connections ("));
    for (std::string line; std::getline(lines, line);) {
        std::smatch match;
        if (std::regex_search(line, match, kConnection)) {
            names.insert(match[2]);
            names.insert(match[3]);
        }
    }
    return names;
}

// The connection of the patch the demo refused for want of bandwidth ("patching the studio failed: FILE:
// patch.connections[N]: ...: code 1005 (...)"), by its number in the patch; none where it refused none.
std::optional<std::size_t> refusedForBandwidth(const std::string& err) {
    static const std::regex kRefusal(
        R"(patching the studio failed: .*: patch\.connections\[([0-9]+)\]: .*: code 1005 )");
    std::smatch match;
    if (!std::regex_search(err, match, kRefusal)) return std::nullopt;
    return std::stoul(match[1]);
}

// The device the demo refused the word-clock master's clock to for want of bandwidth ("patching the studio failed:
// FILE: patch.clockMaster: WV9 (0x...) clock out 1 -> QD4 (0x...) clock in 1: code 1005 (...)", or "... the studio's
// word-clock master: ..." where the patch names no master), by its GUID: a device's in the first step of its patch,
// the computer's in its last; none where it refused no clock link.
std::optional<std::uint64_t> refusedAtAClockLink(const std::string& err) {
    static const std::regex kRefusal(
        R"(patching the studio failed: (?:.*: patch\.clockMaster|the studio's word-clock master): .* -> (.*) clock in )"
        R"([0-9]+: code 1005 )");
    static const std::regex kGuid(R"(\(0x([0-9A-F]{16})\)$)");
    std::smatch match;
    if (!std::regex_search(err, match, kRefusal)) return std::nullopt;
    const std::string slave = match[1];
    std::smatch guid;
    if (!std::regex_search(slave, guid, kGuid)) return std::nullopt;
    return std::stoull(guid[1], nullptr, 16);
}

// A device the demo named for a rate it cannot run at: "<name> (0x<GUID>) cannot run at <rate> Hz and runs at <own>
// Hz", the devices apart by "; ".
struct RateRefusal {
    std::string name;
    std::uint64_t guid = 0;
    int rate = 0;
    int own = 0;
};

// The devices the demo named when it refused the patch's rate ("patching the studio failed: FILE: patch.rate:
// ..."), in its order; none where it refused no rate.
std::optional<std::vector<RateRefusal>> refusedForTheRate(const std::string& err) {
    static const std::regex kRefusal(R"(patching the studio failed: .*: patch\.rate: (.+))");
    static const std::regex kDevice(
        R"((?:^|; )(.+?) \(0x([0-9A-F]{16})\) cannot run at ([0-9]+) Hz and runs at ([0-9]+) Hz)");
    std::smatch match;
    if (!std::regex_search(err, match, kRefusal)) return std::nullopt;
    const std::string list = match[1];
    std::vector<RateRefusal> named;
    std::size_t taken = 0;
    for (auto it = std::sregex_iterator(list.begin(), list.end(), kDevice); it != std::sregex_iterator(); ++it) {
        if (static_cast<std::size_t>(it->position(0)) != taken) break;  // a part that names no device
        named.push_back({(*it)[1], std::stoull((*it)[2], nullptr, 16), std::stoi((*it)[3]), std::stoi((*it)[4])});
        taken += static_cast<std::size_t>(it->length(0));
    }
    if (taken != list.size()) named.push_back({list.substr(taken), 0, 0, 0});
    return named;
}

// Whether every refusal for want of room in the demo's words names the device whose streams found none, as the
// other programs name it ("code 1005 (... The bus has no room left for the streams of <name> (<GUID>).)").
bool everyRoomRefusalNamesADevice(const std::string& err) {
    static const std::regex kRefusal(R"(code 1005 \(([^\n]*))");
    static const std::regex kNamed(
        R"(^Insufficient isochronous channels or bus bandwidth\. The bus has no room left for the streams of .+ )"
        R"(\([0-9a-f]{16}\)\.\))");
    for (auto it = std::sregex_iterator(err.begin(), err.end(), kRefusal); it != std::sregex_iterator(); ++it) {
        if (!std::regex_search((*it)[1].str(), kNamed)) return false;
    }
    return true;
}

class DemoOnGeneratedStudio : public testing::TestWithParam<StudioCase> {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "tarn-studios-demo-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_base = pattern;
        fs::create_directories(m_base + "/home");
        fs::create_directories(m_base + "/tmp");
        m_seed.emplace(GetParam(), m_base);
    }
    void TearDown() override {
        if (m_seed) m_seed->reportIfFailed();
        fs::remove_all(m_base);
    }

    demo_test::DemoRun run() {
        const demo_test::DemoCall call{{"--scenario", m_seed->file()},
                                       {{"HOME", m_base + "/home"}, {"TMPDIR", m_base + "/tmp"}},
                                       {}};
        return demo_test::DemoProcess(call, m_base + "/run").wait();
    }

    std::string m_base;
    std::optional<SeedStudio> m_seed;
};

TEST_P(DemoOnGeneratedStudio, PatchesSavesAndRestoresTheStudioAndReportsItTruly) {
    const GeneratedStudio& studio = m_seed->studio();
    const demo_test::DemoRun demo = run();
    const std::string& report = demo.out;
    const std::optional<std::size_t> refused = refusedForBandwidth(demo.err);
    EXPECT_TRUE(everyRoomRefusalNamesADevice(demo.err)) << demo.err;

    // Left out: the first bus's devices without a plug-in, for that, and every device of the second bus, for its bus.
    const std::string leftOut = section(report, "Left out of the studio:");
    const std::vector<const StudioDevice*> withoutPlugIn = studio.devicesOnBus(0, false);
    for (const StudioDevice* device : withoutPlugIn) {
        EXPECT_NE(leftOut.find("no transporter for " + reportGuid(device->guid)), std::string::npos)
            << device->kind->key << " " << reportGuid(device->guid) << "\n" << report;
    }
    std::size_t elsewhere = 0;
    for (std::size_t bus = 1; bus < studio.buses.size(); ++bus) {
        for (const StudioDevice& device : studio.buses[bus].devices) {
            ++elsewhere;
            // Named as the devices list names a device, by its name and GUID: the model its ROM gives.
            EXPECT_NE(leftOut.find("  " + device.modelName + " " + reportGuid(device.guid) + " on bus " +
                                   std::to_string(bus + 1) + ": only the first bus is managed"),
                      std::string::npos)
                << reportGuid(device.guid) << "\n" << report;
            EXPECT_EQ(leftOut.find("no transporter for " + reportGuid(device.guid)), std::string::npos) << report;
        }
    }

    // The patch's rate refused: the demo sets every device it patches to the rate (the master's clock feeds all the
    // others), and a device that cannot run at it is named with the rate it keeps. Exactly the devices of the first
    // bus that a plug-in drives and whose kind does not run at the rate, each named as it names itself, keeping one
    // of its own rates; nothing is patched then.
    std::set<std::uint64_t> cannotRunAtTheRate;
    for (const StudioDevice* device : studio.devicesOnBus(0, true)) {
        if (!holdsRate(device->kind->rates, studio.patch.rate)) cannotRunAtTheRate.insert(device->guid);
    }
    if (const std::optional<std::vector<RateRefusal>> named = refusedForTheRate(demo.err)) {
        std::set<std::uint64_t> guids;
        for (const RateRefusal& refusal : *named) {
            const StudioDevice* device = studio.device(refusal.guid);
            if (device == nullptr) {
                ADD_FAILURE() << "\"" << refusal.name << "\" names no device of the studio\n" << demo.err;
                continue;
            }
            EXPECT_TRUE(guids.insert(refusal.guid).second) << refusal.name << " named twice\n" << demo.err;
            EXPECT_EQ(refusal.name, device->shownName()) << demo.err;
            EXPECT_EQ(refusal.rate, studio.patch.rate) << demo.err;
            EXPECT_TRUE(refusal.own != studio.patch.rate && holdsRate(device->kind->rates, refusal.own))
                << refusal.name << " keeps " << refusal.own << " Hz, no rate of its own\n" << demo.err;
        }
        EXPECT_EQ(guids, cannotRunAtTheRate) << "the devices that cannot run at " << studio.patch.rate << " Hz\n"
                                             << demo.err;
        EXPECT_EQ(demo.exitCode, kExitFailed) << report << demo.err;
        EXPECT_EQ(report.find("  Devices ("), std::string::npos) << "a refused patch was reported\n" << report;
        return;
    }
    EXPECT_EQ(cannotRunAtTheRate, std::set<std::uint64_t>{})
        << "the demo patched at " << studio.patch.rate << " Hz devices that cannot run at it\n" << report << demo.err;

    // The word-clock master's clock refused to the computer for want of bandwidth, in the last step of the patch:
    // the whole patch fits, and the computer that follows the clock then finds no room for what it sends.
    const std::optional<std::uint64_t> slave = refusedAtAClockLink(demo.err);
    if (slave && *slave == studio.buses[0].computerGuid) {
        const BusVerdict before = judgeBus(studio, requestOfDemoComputerClock(studio, false));
        const BusVerdict with = judgeBus(studio, requestOfDemoComputerClock(studio, true));
        EXPECT_TRUE(before.fits()) << "the patch before the computer's clock does not fit: " << before.text() << "\n"
                                   << demo.err;
        EXPECT_FALSE(with.fits()) << "the bus has room for the computer following the master's clock: " << with.text()
                                  << "\n" << demo.err;
        EXPECT_EQ(demo.exitCode, kExitFailed) << report << demo.err;
        return;
    }

    // The word-clock master's clock refused to a device for want of bandwidth: the master's streams find no room at
    // the speed the two of them give the bus. Nothing is patched then.
    if (slave) {
        EXPECT_NE(studio.device(*slave), nullptr) << demo.err;
        const BusVerdict verdict = judgeBus(studio, requestOfDemoClockLink(studio, *slave));
        EXPECT_FALSE(verdict.fits()) << "the bus has room for the word-clock master's streams: " << verdict.text()
                                     << "\n" << demo.err;
        EXPECT_EQ(demo.exitCode, kExitFailed) << report << demo.err;
        EXPECT_EQ(report.find("  Devices ("), std::string::npos) << "a refused patch was reported\n" << report;
        return;
    }

    // A connection refused for want of bandwidth: its streams find no room beside those the connections made before
    // it take, where those before it fit.
    if (refused) {
        ASSERT_LT(*refused, studio.patch.connections.size()) << demo.err;
        const BusVerdict before = judgeBus(studio, requestOfDemoPatch(studio, *refused, false));
        const BusVerdict with = judgeBus(studio, requestOfDemoPatch(studio, *refused, true));
        EXPECT_TRUE(before.fits()) << "the connections before it do not fit: " << before.text() << "\n" << demo.err;
        EXPECT_FALSE(with.fits()) << "the bus has room for connection " << *refused << ": " << with.text() << "\n"
                                  << demo.err;
        EXPECT_EQ(demo.exitCode, kExitFailed) << report << demo.err;
        return;
    }

    // The devices of the first bus that a plug-in drives, and the computer, named as they name themselves.
    std::map<std::string, std::string> expected = {{reportGuid(studio.buses[0].computerGuid), "Computer"}};
    for (const StudioDevice* device : studio.devicesOnBus(0, true)) expected[reportGuid(device->guid)] = device->shownName();
    EXPECT_EQ(listedDevices(report), expected) << report;
    // Elsewhere a device whose name another listed device shows too is named with its GUID.
    std::map<std::string, std::string> told = expected;
    for (auto& [guid, name] : told) {
        const std::string shown = expected.at(guid);
        const auto same = [&shown](const auto& listed) { return listed.second == shown; };
        if (std::count_if(expected.begin(), expected.end(), same) > 1) name += " (" + guid + ")";
    }
    std::set<std::string> names;
    for (const auto& [guid, name] : told) names.insert(name);
    for (const std::string& name : connectedNames(report)) EXPECT_EQ(names.count(name), 1u) << name << "\n" << report;

    // The closing count says how many had no plug-in, not the devices left out for their bus.
    const std::size_t noPlugIn = withoutPlugIn.size();
    const std::string counted = std::to_string(noPlugIn) + (noPlugIn == 1 ? " device on the network had no plug-in"
                                                                           : " devices on the network had no plug-in");
    if (noPlugIn > 0) {
        EXPECT_NE(report.find(counted), std::string::npos) << report;
    } else {
        EXPECT_EQ(report.find("had no plug-in"), std::string::npos) << report;
    }

    EXPECT_NE(report.find("  Sample rate: " + std::to_string(studio.patch.rate) + " Hz"), std::string::npos) << report;
    if (studio.patch.clockMaster) {
        const StudioDevice* device = studio.device(*studio.patch.clockMaster);
        ASSERT_NE(device, nullptr) << "the patch's clock master is no device of the studio's buses";
        const auto master = told.find(reportGuid(device->guid));
        const std::string name = master != told.end() ? master->second : device->shownName();
        EXPECT_NE(report.find("  Word-clock master: " + name + "\n"), std::string::npos) << report;
    }
    EXPECT_NE(report.find(kEqual), std::string::npos) << report << demo.err;
    EXPECT_EQ(demo.exitCode, noPlugIn + elsewhere > 0 ? kExitDevicesLeftOut : kExitRestoredEqual)
        << report << demo.err;

    // The computer follows the master's clock, as the menu application clocks it: the saved configuration is one
    // the patchbay applies, which refuses a device carrying audio without its word clock.
    const std::string saved = fileText(m_base + "/home/Tarn/mainsave.tnc");
    const ConfigurationFile file = readConfigurationFile(saved);
    for (const FileDevice& device : file.firstBus()) {
        if (device.computer && device.carriesAudio()) {
            EXPECT_TRUE(device.hasWordClock()) << "the computer carries audio without a word clock\n" << saved;
        }
    }
    // The names the studio gives come through byte for byte: each KSV's in the saved configuration, and each stream
    // of the computer the patch makes on the connections the report lists ("Computer in 1 "From Sală Mare"").
    const std::vector<std::string> notTheStudios = namesNotTheStudios(studio, namesOf(file));
    EXPECT_TRUE(notTheStudios.empty()) << testing::PrintToString(notTheStudios) << "\n" << saved;
    const std::string patched = section(report, "  Connections (");
    for (const PatchConnection& connection : studio.patch.connections) {
        for (const PatchEnd* end : {&connection.from, &connection.to}) {
            if (end->guid != 0) continue;
            EXPECT_NE(patched.find("\"" + end->stream + "\""), std::string::npos)
                << "the computer's stream \"" << end->stream << "\" is not in the report's connections\n" << report;
        }
    }
}

TARN_STUDIO_CASES(DemoOnGeneratedStudio);

}  // namespace
}  // namespace tarn_test::studios
