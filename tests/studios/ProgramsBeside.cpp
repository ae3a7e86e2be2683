#include "ProgramsBeside.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <utility>

#include <gtest/gtest.h>

#include "DemoRefusal.h"
#include "FileText.h"
#include "TarnTestRoot.h"

namespace tarn_test::studios {

namespace {

// The demo ends within this (it runs in about a second).
constexpr int kDemoBoundMs = 60000;
// The connection manager's presets are made by its build tool, one a rate, from a studio as the demo patches it,
// without the devices that do not follow the rate (demo/ManagerPresets.cpp); the staged ones are the built-in
// studio's, whose devices another studio lacks, and the patchbay applies no template whose devices it does not find.
// The round trip has the tool make the presets of the studio (its first run and one for each rate some devices do
// not follow, each within this).
constexpr int kPresetToolBoundMs = 120000;
// The tool makes no preset where the studio at the rate leaves fewer than two devices a plug-in drives (the demo's
// patch, which it makes, needs two); it says so in these words.
constexpr const char* kTooFewDevicesForAPreset = "the studio needs two devices that a plug-in recognises";
constexpr std::size_t kFewestDevicesForAPreset = 2;
// The tool's word that its second run, on the studio without the devices that cannot run at the rate, failed.
constexpr const char* kSecondRunFailed = "the studio without its lagging devices could not be saved";
// The tool's word that the bus has no room for the studio's streams as it moves them to another of the manager's
// rates (at a double rate they take twice the room), once the patch stands.
constexpr const char* kNoRoomForAPreset = "code 1005 (";

// The studio the preset tool patches at a rate some of its devices that a plug-in drives cannot run at (it runs
// itself again on it): those devices off the bus, the patch's entries naming them left out, the patch at that rate.
GeneratedStudio withoutDevicesNotAt(GeneratedStudio studio, int rate) {
    std::set<std::uint64_t> gone;
    for (const StudioDevice* device : studio.devicesOnBus(0, true)) {
        if (!holdsRate(device->kind->rates, rate)) gone.insert(device->guid);
    }
    std::erase_if(studio.buses[0].devices, [&](const StudioDevice& device) { return gone.count(device.guid) != 0; });
    StudioPatchPlan& patch = studio.patch;
    if (patch.clockMaster && gone.count(*patch.clockMaster) != 0) patch.clockMaster.reset();
    std::erase_if(patch.connections, [&](const PatchConnection& c) {
        return gone.count(c.from.guid) != 0 || gone.count(c.to.guid) != 0;
    });
    patch.rate = rate;
    return studio;
}

// The line of the text that holds the words; "" where none does.
std::string lineOf(const std::string& text, const std::string& words) {
    const std::size_t at = text.find(words);
    if (at == std::string::npos) return {};
    const std::size_t line = text.rfind('\n', at);
    const std::size_t from = line == std::string::npos ? 0 : line + 1;
    const std::size_t end = text.find('\n', at);
    return text.substr(from, end == std::string::npos ? std::string::npos : end - from);
}
std::string lastLines(const std::string& text) {
    constexpr std::size_t kShown = 600;
    return text.size() <= kShown ? text : "..." + text.substr(text.size() - kShown);
}

}  // namespace

ProgramsBeside::ProgramsBeside(const GeneratedStudio& studio, std::string scenario, std::string home)
    : m_studio(studio), m_scenario(std::move(scenario)), m_home(std::move(home)) {}

std::string ProgramsBeside::path(const std::string& name) const { return m_home + "/" + name; }

studiotest::Process ProgramsBeside::startDemo() const {
    std::filesystem::create_directories(path("demo-home"));
    std::filesystem::create_directories(path("demo-tmp"));
    return studiotest::Process({TARN_DEMO_PROGRAM, "--scenario", m_scenario},
                               studiotest::environmentWith({{"HOME", path("demo-home")},
                                                            {"TMPDIR", path("demo-tmp")},
                                                            {"TARN_SYSTEM_ROOT", TarnTestRoot::stageDir()}}),
                               path("demo.log"));
}
std::optional<std::string> ProgramsBeside::demoSavedConfiguration(studiotest::Process& demo,
                                                               std::string& notSaved) const {
    const int exit = demo.waitForExit(kDemoBoundMs);
    if (exit < 0) {
        ADD_FAILURE() << "the demo did not end within " << kDemoBoundMs << " ms";
        return std::nullopt;
    }
    const std::string saved = path("demo-home") + "/Tarn/mainsave.tnc";
    if (std::filesystem::exists(saved)) return saved;
    const std::string said = fileText(path("demo.log"));
    const PatchRefusalVerdict refusal = judgePatchRefusal(m_studio, said, kDemoRefusesThePatch);
    if (exit != kDemoFailed || refusal.refusal == PatchRefusal::None) {
        ADD_FAILURE() << "5. the demo saved no configuration (exit " << exit << "): " << lastLines(said);
        return std::nullopt;
    }
    for (const std::string& fault : refusal.faults) {
        ADD_FAILURE() << "5. the demo refused the studio's patch: " << refusal.said << "\n  " << fault;
    }
    notSaved = refusal.said;
    return std::nullopt;
}

std::optional<std::string> ProgramsBeside::managerPresetAt(UInt32 rate, std::string& notMade) const {
    const std::string root = path("preset-root");
    std::filesystem::create_directories(path("preset-home"));
    studiotest::Process tool({TARN_MANAGER_PRESET_TOOL, "--of-studio", m_scenario, std::to_string(rate),
                              TarnTestRoot::stageDir(), root},
                             studiotest::environmentWith({{"HOME", path("preset-home")},
                                                          {"TMPDIR", path("preset-home")}}),
                             path("preset-tool.log"));
    const int exit = tool.waitForExit(kPresetToolBoundMs);
    const std::string preset =
        root + "/Library/Application Support/Tarn/Manager/Presets/Studio " + std::to_string(rate) + ".tnx";
    if (exit == 0 && std::filesystem::exists(preset)) return preset;
    const std::string said = fileText(path("preset-tool.log"));
    if (exit == 1) {
        if (std::optional<std::string> why = whyNoPreset(rate, said)) {
            notMade = *why;
            return std::nullopt;
        }
    }
    ADD_FAILURE() << "the manager's preset tool made no preset of the studio at " << rate << " Hz (exit " << exit
                  << "): " << lastLines(said);
    return std::nullopt;
}
std::optional<std::string> ProgramsBeside::whyNoPreset(UInt32 rate, const std::string& said) const {
    PatchRefusalVerdict refusal = judgePatchRefusal(m_studio, said, kPresetToolRefuses);
    // A refusal that names no file (of the master the tool chose) is the second run's where that run failed.
    const bool inTheSecondRun = refusal.file.empty() ? said.find(kSecondRunFailed) != std::string::npos
                                                     : refusal.file != m_scenario;
    if (refusal.refusal != PatchRefusal::None && inTheSecondRun) {
        refusal = judgePatchRefusal(withoutDevicesNotAt(m_studio, static_cast<int>(rate)), said, kPresetToolRefuses);
    }
    if (refusal.refusal != PatchRefusal::None) {
        for (const std::string& fault : refusal.faults) {
            ADD_FAILURE() << "4. the manager's preset tool refused the studio's patch: " << refusal.said << "\n  "
                          << fault;
        }
        return refusal.said;
    }
    const std::string tooFew = lineOf(said, std::string(kPresetToolRefuses) + kTooFewDevicesForAPreset);
    if (!tooFew.empty()) {
        const std::vector<const StudioDevice*> driven = m_studio.devicesOnBus(0, true);
        const auto atTheRate = std::count_if(driven.begin(), driven.end(), [rate](const StudioDevice* device) {
            return holdsRate(device->kind->rates, static_cast<int>(rate));
        });
        if (static_cast<std::size_t>(atTheRate) >= kFewestDevicesForAPreset) {
            ADD_FAILURE() << "4. " << atTheRate << " devices a plug-in drives run at " << rate
                          << " Hz, yet the manager's preset tool said: " << tooFew;
        }
        return tooFew;
    }
    const std::string noRoom = lineOf(said, kNoRoomForAPreset);
    if (!noRoom.empty()) return noRoom;
    return std::nullopt;
}

}  // namespace tarn_test::studios
