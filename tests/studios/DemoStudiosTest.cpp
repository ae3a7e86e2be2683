// The demo on generated studios (tarn_demo --scenario FILE, as a person runs it): it patches, saves, restores and
// compares, and its report is true to the studio: the devices it lists are the studio's devices a plug-in drives on
// the first bus, named as they name themselves (with their GUIDs where two show one name); those it leaves out are
// the others, each for its own reason (those on another bus by the model their ROM gives and their GUIDs); the exit
// code says which. A patch it refuses is refused as DemoRefusal.h judges: at a rate some of its devices cannot run at,
// naming exactly those devices; at an entry naming a device of the studio that no plug-in drives; where the bandwidth
// judge says its streams do not fit, at the word-clock link or the connection whose streams find no room, naming the
// device whose streams found none. The configuration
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
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ConfigurationFile.h"
#include "DemoRefusal.h"
#include "DemoRun.h"
#include "FileNames.h"
#include "FileText.h"
#include "SeedStudio.h"

namespace tarn_test::studios {
namespace {

namespace fs = std::filesystem;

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

// A name as the report writes it (demo/ReportNames.h): as it is where it reads as itself on a line, else in double
// quotes (a name that is empty, begins or ends with a space, or holds a character a terminal does not draw as
// itself), each such character as its escape ("\t", "\n", "\r", "\x01", "\u2028"), a quote or a backslash inside
// after a backslash.
std::string inReport(const std::string& name) {
    std::string quoted;
    bool escaped = false;
    for (std::size_t at = 0; at < name.size(); ++at) {
        const auto byte = static_cast<unsigned char>(name[at]);
        char escape[8] = {};
        if (byte == '\t') {
            std::snprintf(escape, sizeof escape, "\\t");
        } else if (byte == '\n') {
            std::snprintf(escape, sizeof escape, "\\n");
        } else if (byte == '\r') {
            std::snprintf(escape, sizeof escape, "\\r");
        } else if (byte < 0x20 || byte == 0x7F) {
            std::snprintf(escape, sizeof escape, "\\x%02x", byte);
        } else if (byte == 0xC2 && at + 1 < name.size() && static_cast<unsigned char>(name[at + 1]) <= 0x9F) {
            // U+0080 to U+009F, the C1 controls.
            std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned char>(name[++at]));
        } else if (name.compare(at, 2, "\xE2\x80") == 0 && at + 2 < name.size() &&
                   (static_cast<unsigned char>(name[at + 2]) == 0xA8 || static_cast<unsigned char>(name[at + 2]) == 0xA9)) {
            // U+2028 and U+2029, the line and paragraph separators.
            std::snprintf(escape, sizeof escape, "\\u%04x", 0x2000 + static_cast<unsigned char>(name[at + 2]) - 0x80);
            at += 2;
        } else if (byte == '"' || byte == '\\') {
            quoted += '\\';
        }
        if (escape[0] != '\0') escaped = true;
        quoted += escape[0] != '\0' ? std::string(escape) : std::string(1, name[at]);
    }
    if (!escaped && !name.empty() && name.front() != ' ' && name.back() != ' ') return name;
    return "\"" + quoted + "\"";
}

// The devices the first summary of the report lists ("    <name> <GUID>  out: ..."), by GUID: each name read whole
// as the report writes it, whatever it holds (a line break in it too), up to the spaces that pad it to its column.
std::map<std::string, std::string> listedDevices(const std::string& report) {
    static const std::regex kDevice(R"((?:^|\n)    ([\s\S]*?[^ ]) +([0-9a-f]{16})  out: )");
    std::map<std::string, std::string> devices;
    const std::string listed = section(report, "  Devices (");
    for (auto it = std::sregex_iterator(listed.begin(), listed.end(), kDevice); it != std::sregex_iterator(); ++it)
        devices[(*it)[2]] = (*it)[1];
    return devices;
}

// The devices named at either end of each of the first summary's connections, each name whole, as the devices' list
// reads them; and how many connections the summary says it lists.
struct ConnectedNames {
    std::vector<std::string> names;  // two for each connection read
    std::size_t said = 0;
};
ConnectedNames connectedNames(const std::string& report) {
    static const std::regex kCount(R"(^  Connections \(([0-9]+)\))");
    static const std::regex kConnection(
        R"((?:^|\n)    (?:audio|MIDI|midi|word clock) +([\s\S]*?[^ ]) out [0-9]+ "[^"]*" +-> ([\s\S]*?[^ ]) in [0-9]+ ")");
    ConnectedNames connected;
    const std::string connections = section(report, "  Connections (");
    std::smatch count;
    if (std::regex_search(connections, count, kCount)) connected.said = std::stoul(count[1]);
    for (auto it = std::sregex_iterator(connections.begin(), connections.end(), kConnection);
         it != std::sregex_iterator(); ++it) {
        connected.names.push_back((*it)[1]);
        connected.names.push_back((*it)[2]);
    }
    return connected;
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

    // The patch refused (DemoRefusal.h): the rate, where exactly the devices of the first bus that a plug-in drives
    // and whose kind does not run at it are named, each as it names itself, keeping one of its own rates; an entry
    // naming a device of the studio that no plug-in drives, the first the demo looks up; the master's clock or a
    // connection, where the bandwidth judge says the streams find no room, naming whose found none. The demo stops
    // there with its failure, before the report of the patched studio.
    const PatchRefusalVerdict refusal = judgePatchRefusal(studio, demo.err, kDemoRefusesThePatch);
    EXPECT_EQ(refusal.faults, std::vector<std::string>{}) << demo.err;
    if (refusal.refusal != PatchRefusal::None) {
        EXPECT_EQ(demo.exitCode, kDemoFailed) << report << demo.err;
        EXPECT_EQ(report.find("  Devices ("), std::string::npos) << "a refused patch was reported\n" << report;
        return;
    }

    // The devices of the first bus that a plug-in drives, and the computer, named as they name themselves.
    std::map<std::string, std::string> expected = {{reportGuid(studio.buses[0].computerGuid), "Computer"}};
    for (const StudioDevice* device : studio.devicesOnBus(0, true)) expected[reportGuid(device->guid)] = device->shownName();
    std::map<std::string, std::string> listed;
    for (const auto& [guid, name] : expected) listed[guid] = inReport(name);
    EXPECT_EQ(listedDevices(report), listed) << report;
    // Elsewhere a device whose name another listed device shows too is named with its GUID.
    std::map<std::string, std::string> told = listed;
    for (auto& [guid, name] : told) {
        const std::string shown = expected.at(guid);
        const auto same = [&shown](const auto& other) { return other.second == shown; };
        if (std::count_if(expected.begin(), expected.end(), same) > 1) name += " (" + guid + ")";
    }
    std::set<std::string> names;
    for (const auto& [guid, name] : told) names.insert(name);
    const ConnectedNames connected = connectedNames(report);
    EXPECT_EQ(connected.names.size(), 2 * connected.said) << "a connection of the report was not read\n" << report;
    for (const std::string& name : connected.names) EXPECT_EQ(names.count(name), 1u) << name << "\n" << report;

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
        const std::string name = master != told.end() ? master->second : inReport(device->shownName());
        EXPECT_NE(report.find("  Word-clock master: " + name + "\n"), std::string::npos) << report;
    }
    EXPECT_NE(report.find(kEqual), std::string::npos) << report << demo.err;
    EXPECT_EQ(demo.exitCode, noPlugIn + elsewhere > 0 ? kDemoDevicesLeftOut : kDemoRestoredEqual)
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

// Studios whose patch the demo refuses as its README says, in a way no seed draws: an entry naming a device of the
// studio that no plug-in drives (the host board, at the patch's fourth connection); a double rate on a bus an S200
// KSV slows, where the master the patch leaves to the demo (the first device it lists, by GUID: a QD4, not the ZK16
// first in the chain) and the other QD4 sending to the computer find no room. Each: the case's name, its file.
struct RefusedStudio {
    const char* name;
    const char* file;
};
constexpr RefusedStudio kRefusedStudios[] = {{"PatchNamesAHostBoard", "patch-names-a-host-board.json"},
                                             {"TwoQD4sAt88200OnAnS200Bus", "two-qd4s-at-88200-on-an-s200-bus.json"}};

std::vector<StudioCase> refusedStudioCases() {
    std::vector<StudioCase> cases;
    for (const RefusedStudio& studio : kRefusedStudios) {
        cases.push_back({0, std::string(TARN_REFUSED_STUDIOS_DIR) + "/" + studio.file});
    }
    return cases;
}
std::string refusedStudioName(const testing::TestParamInfo<StudioCase>& refused) {
    return kRefusedStudios[refused.index].name;
}
INSTANTIATE_TEST_SUITE_P(Refused, DemoOnGeneratedStudio, testing::ValuesIn(refusedStudioCases()), refusedStudioName);

}  // namespace
}  // namespace tarn_test::studios
