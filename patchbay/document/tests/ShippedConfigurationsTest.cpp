// The configurations the suite ships and writes, opened in the patchbay and applied, on the built-in studio and on
// studios the presets were not made for (two KSVs of other GUIDs and families the presets do not name; no KSV,
// the presets' word-clock master, at all): the connection manager's presets at each of its rates (where a device
// they name is not on the studio, refused with the patch the manager restored running on, the devices named and the
// network as it was), the hand-off file the manager writes once the service has restored one, and the
// configuration the demo saves of the studio, which the network takes as it is (the document is not marked changed).
// Apply's word-clock check takes each as it is: every device that carries audio has its word clock, the computer
// following the studio's master as every device does, and the network then holds the computer's clock link.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "BidiIsolation.h"
#include "DemoRun.h"
#include "DocumentStudio.h"
#include "FileText.h"
#include "HostPath.h"
#include "ITarnBusManager.h"
#include "ITarnDevice.h"
#include "ITarnPlug.h"
#include "ItCMS.h"
#include "NetworkOnTheBus.h"
#include "PatchbayMessageNumbers.h"

namespace document_test {
namespace {

// The built-in studio's word-clock master, the KSV device.
constexpr UInt64 kKSV = 0x4C7E15F000070001ull;
using tarn_test::kDevicesNotFoundMessage;
using tarn_test::kNotOnTheNetworkMessage;
using tarn_test::kNoClockMasterMessage;
using tarn_test::kUnclockedAudioMessage;

// A studio the test runs on: its scenario (a file, or a text the test writes; neither for the built-in studio),
// the device whose clock the computer follows once a preset, its hand-off or the demo's patch is applied on it, and
// whether it holds every device the presets name (elsewhere the patchbay, which restores a preset without putting
// other devices in their place, passes its word-clock check and then refuses it, naming the devices that are not
// here, before anything on the network changes).
struct Studio {
    const char* name;
    const char* scenarioFile;
    const char* scenarioText;
    UInt64 master;
    bool holdsThePresetsDevices;
};

// The trial studio's first KSV ("Alpha Desk"): its patch's master, and the device a restore of a preset puts in the
// place of the preset's KSV.
constexpr UInt64 kAlphaDesk = 0x4C7E15F0000A0101ull;
// The built-in studio without its KSV, the presets' word-clock master: a restore of a preset hands the master's
// place to the first device of the file the KSV clocks, test node A, which the demo's own patch takes as the first
// device with a clock output.
constexpr UInt64 kNodeA = 0x4C7E150000000001ull;
constexpr const char* kWithoutTheKSV = R"({ "name": "Without the KSV", "controllers": [ {
  "computer": { "guid": "0x000A270000000001", "speed": 400, "maxRec": 10 },
  "nodes": [
    { "model": "testnode", "guid": "0x4C7E150000000001", "params": { "modelName": "Tarn Test Node A" } },
    { "model": "testnode", "guid": "0x4C7E150000000002", "params": { "modelName": "Tarn Test Node B" } },
    { "model": "hb7", "guid": "0x4C7E1500000000D4", "params": { "profile": "qd4" } },
    { "model": "hb7", "guid": "0x4C7E1500000000F9", "params": { "profile": "wv9" } },
    { "model": "vtr08", "guid": "0x7A30080000000001", "speed": 200,
      "params": { "modelName": "VTR08", "model": 8, "version": "V1.0" } } ] } ] })";

const Studio kStudios[] = {
    {"BuiltIn", nullptr, nullptr, kKSV, true},
    {"Trial", TARN_TRIAL_STUDIO_SCENARIO, nullptr, kAlphaDesk, false},
    {"WithoutTheKSV", nullptr, kWithoutTheKSV, kNodeA, false},
};

class ShippedConfigurations : public DocumentStudio, public testing::WithParamInterface<Studio> {
protected:
    void StartStudio() override {
        installStagedBundles("/Library/Application Support/Tarn/Manager");
        if (GetParam().scenarioText != nullptr) {
            std::ofstream(Scenario()) << GetParam().scenarioText;
        }
        start(Scenario().empty() ? fwsim::SimNetwork::defaultStudio()
                                 : fwsim::SimNetwork::fromScenarioFile(Scenario()));
    }
    // The studio's scenario file; empty for the built-in studio.
    std::string Scenario() const {
        if (GetParam().scenarioText != nullptr) return home() + "/studio.json";
        return GetParam().scenarioFile != nullptr ? GetParam().scenarioFile : "";
    }
    static std::string Preset(const std::string& rate) {
        return platform::HostPath("/Library/Application Support/Tarn/Manager/Presets/Studio " + rate + ".tnx");
    }
    // Opens the file (as a template, or as a configuration) and applies it; what the patchbay told the person.
    std::vector<std::string> Applied(const std::string& path, bool asTemplate) {
        FSSpec file = SpecOf(path);
        return Applied(file, asTemplate);
    }
    std::vector<std::string> Applied(FSSpec& file, bool asTemplate) {
        CRoutaDoc* document = Open(&file, asTemplate);
        platform::answerer::reset();
        document->Apply(1000);
        return Alerts();
    }
    // The alerts of Apply's word-clock check among them: a device carrying audio without its word clock, or no
    // word-clock output connected at all.
    static std::vector<std::string> WordClockRefusals(const std::vector<std::string>& alerts) {
        std::vector<std::string> refusals;
        for (const std::string& alert : alerts) {
            for (int message : {kUnclockedAudioMessage, kNoClockMasterMessage}) {
                if (alert.rfind(Message(message), 0) == 0) refusals.push_back(alert);
            }
        }
        return refusals;
    }
    // The devices whose clock the computer follows on the network.
    static std::vector<UInt64> ClockingTheComputer() {
        VelmorTarn::ITarnDevice* computer = busManager()->getConnectionManagerDevice();
        std::vector<unsigned int> inputs;
        computer->getPlugIds(true, VelmorTarn::kPlugTypeWordClock, inputs);
        std::vector<UInt64> guids;
        for (unsigned int id : inputs) {
            std::vector<VelmorTarn::ITarnPlug*> sources;
            computer->getPlug(true, VelmorTarn::kPlugTypeWordClock, id)->getConnections(sources);
            for (VelmorTarn::ITarnPlug* source : sources) guids.push_back(source->getParentDevice()->getGUID());
        }
        return guids;
    }
};

constexpr const char* kRates[] = {"44100", "48000", "88200", "96000"};

// The devices a configuration names by GUID, the computer aside.
std::set<UInt64> DeviceGuidsOf(const std::string& text) {
    static const std::regex device(R"re(<IEEE1394Device [^>]*GUID="([0-9A-Fa-f]+)")re");
    std::set<UInt64> guids;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::smatch match;
        if (line.find("model=\"Streaming Driver\"") == std::string::npos && std::regex_search(line, match, device)) {
            guids.insert(std::stoull(match[1].str(), nullptr, 16));
        }
    }
    return guids;
}

// The GUIDs the lines below an alert's first name ("... (GUID 4c7e15f000070001)"), and how many more it says it does
// not show ("...and 2 more not shown."); those it says are below ("...and 2 more below.") are read from the
// explanation, under the same heading.
struct NamedInAlert {
    std::set<UInt64> guids;
    std::map<UInt64, std::string> lines;  // the line that names each
    std::size_t notShown = 0;
};
void ReadBelowTheHeading(const std::string& text, NamedInAlert& named) {
    static const std::regex guid(R"(GUID ([0-9a-f]{16})\)$)");
    static const std::regex more(R"(^\.\.\.and ([0-9]+) more not shown\.$)");
    static const std::regex below(R"(^\.\.\.and ([0-9]+) more below\.$)");
    std::istringstream lines(text);
    std::string line;
    std::getline(lines, line, '\r');
    while (std::getline(lines, line, '\r')) {
        std::smatch match;
        if (std::regex_search(line, match, guid)) {
            named.guids.insert(std::stoull(match[1].str(), nullptr, 16));
            named.lines[std::stoull(match[1].str(), nullptr, 16)] = line;
        }
        else if (std::regex_search(line, match, more)) named.notShown += std::stoul(match[1].str());
        else if (!std::regex_search(line, match, below)) ADD_FAILURE() << "a line that names no device: " << line;
    }
}
NamedInAlert NamedBelowTheHeading(const std::string& alert, const std::string& explanation = {}) {
    NamedInAlert named;
    ReadBelowTheHeading(alert, named);
    if (!explanation.empty()) ReadBelowTheHeading(explanation, named);
    return named;
}
// The explanation below each alert asked.
std::vector<std::string> Explanations() {
    std::vector<std::string> texts;
    for (const platform::Question& q : platform::answerer::asked()) {
        if (q.kind == platform::QuestionKind::Alert) texts.push_back(platform::WithoutIsolation(q.detail));
    }
    return texts;
}

TEST_P(ShippedConfigurations, EachPresetOfTheConnectionManagerIsAppliedOrRefusedNamingTheDevicesNotHere) {
    for (const char* rate : kRates) {
        SCOPED_TRACE(std::string("Studio ") + rate);
        // Elsewhere a patch runs: the preset restored as the connection manager restores it, a device of the studio
        // in the place of each the preset names that is not here.
        std::set<UInt64> absent;
        if (!GetParam().holdsThePresetsDevices) {
            VelmorTarn::ItCMS* service = VelmorTarn::createtCMS();
            EXPECT_NO_THROW(service->setConfiguration(fileText(Preset(rate)), true, true, true));
            busManager()->destroyAllPlaceholderDevices();
            VelmorTarn::releaseCMS();
            std::set<UInt64> here;
            for (fwsim::Node* node : net().bus().nodes()) here.insert(node->guid());
            for (UInt64 guid : DeviceGuidsOf(fileText(Preset(rate)))) {
                if (here.count(guid) == 0) absent.insert(guid);
            }
            ASSERT_FALSE(absent.empty());
            ASSERT_FALSE(tarn_test::studios::readNetworkOnTheBus(net()).computerStreams.empty()) << "no patch runs";
        }
        const tarn_test::studios::NetworkOnTheBus before = tarn_test::studios::readNetworkOnTheBus(net());
        FSSpec file = SpecOf(Preset(rate));
        platform::answerer::reset();
        CRoutaDoc* document = Open(&file, true);
        const std::vector<std::string> opened = Alerts();
        const std::vector<std::string> openedBelow = Explanations();
        platform::answerer::reset();
        document->Apply(1000);
        const std::vector<std::string> alerts = Alerts();
        EXPECT_EQ(WordClockRefusals(alerts), std::vector<std::string>{});
        if (!GetParam().holdsThePresetsDevices) {
            // Named when the template opens, and again when Apply refuses it: on the network nothing changed.
            ASSERT_EQ(opened.size(), 1u) << testing::PrintToString(opened);
            EXPECT_EQ(opened[0].rfind(Message(kNotOnTheNetworkMessage) + "\r", 0), 0u) << opened[0];
            ASSERT_EQ(alerts.size(), 1u) << testing::PrintToString(alerts);
            EXPECT_EQ(alerts[0].rfind(Message(kDevicesNotFoundMessage) + "\r", 0), 0u) << alerts[0];
            for (const NamedInAlert& named : {NamedBelowTheHeading(opened[0], openedBelow[0]),
                                              NamedBelowTheHeading(alerts[0])}) {
                EXPECT_TRUE(std::includes(absent.begin(), absent.end(), named.guids.begin(), named.guids.end()));
                EXPECT_EQ(named.guids.size() + named.notShown, absent.size());
            }
            // The note the template opens with names every device, below it what it has no room for.
            EXPECT_EQ(NamedBelowTheHeading(opened[0], openedBelow[0]).guids, absent)
                << opened[0] << "\n--\n" << openedBelow[0];
            // A device is named one way in both: as its box names it, though Apply's look at the network numbered
            // the model names of the second device of a model meanwhile ("Tarn Test Node B 2").
            const NamedInAlert atOpen = NamedBelowTheHeading(opened[0], openedBelow[0]);
            for (const auto& [guid, line] : NamedBelowTheHeading(alerts[0]).lines) {
                if (atOpen.lines.count(guid) != 0) {
                    EXPECT_EQ(line, atOpen.lines.at(guid));
                }
            }
            const tarn_test::studios::NetworkOnTheBus after = tarn_test::studios::readNetworkOnTheBus(net());
            EXPECT_TRUE(after == before) << tarn_test::studios::NetworkOnTheBus::difference(before, after);
            continue;
        }
        EXPECT_EQ(alerts, std::vector<std::string>{});
        EXPECT_EQ(ClockingTheComputer(), std::vector<UInt64>{GetParam().master});
        EXPECT_EQ(busManager()->getSampleRate(), std::stoul(rate));
    }
}

// The service restores the preset as the connection manager restores one (a template: a device of the studio
// takes the place of each the preset names that is not here), and the network is written out as the manager writes
// its hand-off file.
TEST_P(ShippedConfigurations, TheHandOffOfEachPresetTheManagerRestoresIsApplied) {
    for (const char* rate : kRates) {
        SCOPED_TRACE(std::string("Studio ") + rate);
        VelmorTarn::ItCMS* service = VelmorTarn::createtCMS();
        std::string handOff;
        EXPECT_NO_THROW(service->setConfiguration(fileText(Preset(rate)), true, true, true));
        busManager()->destroyAllPlaceholderDevices();
        service->getConfiguration(handOff);
        VelmorTarn::releaseCMS();
        FSSpec file = FileIn(std::string("cmsave-") + rate + ".tnc", handOff);
        EXPECT_EQ(WordClockRefusals(Applied(file, false)), std::vector<std::string>{});
        EXPECT_EQ(ClockingTheComputer(), std::vector<UInt64>{GetParam().master});
    }
}

TEST_P(ShippedConfigurations, TheConfigurationTheDemoSavesIsApplied) {
    const std::string demoHome = home() + "/demo";
    std::filesystem::create_directories(demoHome);
    std::vector<std::string> arguments;
    if (!Scenario().empty()) arguments = {"--scenario", Scenario()};
    const demo_test::DemoRun demo =
        demo_test::DemoProcess({arguments, {{"HOME", demoHome}, {"TMPDIR", home()}}, {}}, home() + "/demo-run").wait();
    ASSERT_EQ(demo.exitCode, 0) << demo.out << demo.err;
    FSSpec file = SpecOf(demoHome + "/Tarn/mainsave.tnc");
    EXPECT_EQ(WordClockRefusals(Applied(file, false)), std::vector<std::string>{});
    EXPECT_EQ(ClockingTheComputer(), std::vector<UInt64>{GetParam().master});
    // The network took the file as it is: the document differs from its file in nothing, and is not marked changed.
    auto* applied = dynamic_cast<CRoutaDoc*>(CRoutaDoc::FindDocument());
    ASSERT_NE(applied, nullptr);
    EXPECT_FALSE(applied->IsModified());
}

INSTANTIATE_TEST_SUITE_P(Studios, ShippedConfigurations, testing::ValuesIn(kStudios),
                         [](const testing::TestParamInfo<Studio>& studio) { return std::string(studio.param.name); });

}  // namespace
}  // namespace document_test
