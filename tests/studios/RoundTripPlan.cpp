#include "RoundTripPlan.h"

#include <array>
#include <filesystem>
#include <iterator>
#include <set>

#include "FileLinks.h"
#include "SlowDevices.h"
#include "SplitMix64.h"
#include "StudioGenerator.h"
#include "ToldRates.h"

namespace tarn_test::studios {

namespace {

// The plan's numbers come from the seed through a stream of their own, so that they do not follow the studio's.
constexpr std::uint64_t kPlanStream = 0x526F756E64547269ull;
// Each device that runs at the rate is joined in one draw of this many.
constexpr std::uint32_t kJoinOneIn = 2;
// The round trip's range: its studios that the patchbay opens meet every rate and both clock sources.
constexpr std::uint64_t kFirstSeed = 1;
constexpr std::uint64_t kLastSeed = 19;

const char* clockText(ClockSource clock) { return clock == ClockSource::Internal ? "an internal clock" : "an external clock"; }
// A bus another client leaves tight (StudioGenerator.h), where the joins on an external clock find no room for the
// streams of some devices.
const char* const kTightUnderAnExternalClock = "a tight bus under an external clock";

std::vector<std::string> everything() {
    std::vector<std::string> all;
    for (const int rate : kRates) all.push_back(std::to_string(rate) + " Hz");
    for (const ClockSource clock : {ClockSource::Internal, ClockSource::External}) all.emplace_back(clockText(clock));
    all.emplace_back(kTightUnderAnExternalClock);
    return all;
}

// The studio KSV's plug-in lists the rates of the plug layout it is in (44.1 and 48 kHz, or 88.2 and 96 kHz),
// whichever clock it follows: the layout of the rate it runs at.
constexpr const char* kLayoutByRate = "ksv";
constexpr unsigned kDoubleRates = kAllRates & ~kSingleRates;

// The rates the device's plug-in lists at TarnCoupla's start, on the studio as its patch left it: the start takes
// every link away, the word clock's too, so each device follows no clock (a WV9 then makes its own).
unsigned listedAtTheStart(const StudioDevice& device, const RatesAtTheStart& running) {
    const unsigned listed = ratesItListsOnItsOwnClock(device);
    const auto rate = running.find(device.guid);
    if (std::string(device.kind->key) != kLayoutByRate || rate == running.end()) return listed;
    return listed & (holdsRate(kSingleRates, static_cast<int>(rate->second)) ? kSingleRates : kDoubleRates);
}

// The kept studios the round trip runs, each with the plan a person followed on it: the radio-drama studio, where the
// patchbay's template of a network with a KSV in its MIDI-interface layout lost that KSV's MIDI links when it was
// opened again; and the same beside another client's 4300 units, where the clock link the computer follows at 44.1
// kHz finds no room once the ZK16 and a KSV are joined.
constexpr std::size_t kMostKeptJoins = 4;
struct KeptPlan {
    const char* file;  // its name in tests/studios/kept/
    int rate;
    ClockSource clock;
    std::array<std::uint64_t, kMostKeptJoins> joins;  // the devices joined, in turn (0: none)
};
constexpr std::uint64_t kRadioDramaZK16 = 0x4C7E15000A124801;
constexpr std::uint64_t kRadioDramaQD4 = 0x4C7E1500000D4801;
constexpr std::uint64_t kRadioDramaStudioKSV = 0x4C7E15F000048001;
constexpr std::uint64_t kRadioDramaMidiKSV = 0x4C7E15F000048002;
constexpr KeptPlan kKeptPlans[] = {
    {"radio-drama.json", 48000, ClockSource::Internal,
     {kRadioDramaMidiKSV, kRadioDramaQD4, kRadioDramaZK16, kRadioDramaStudioKSV}},
    {"radio-drama-beside-4300-units.json", 44100, ClockSource::External, {kRadioDramaZK16, kRadioDramaStudioKSV}},
};

}  // namespace

RoundTripPlan roundTripPlanOf(const GeneratedStudio& studio, const std::string& file, const RatesAtTheStart& running) {
    const std::string name = std::filesystem::path(file).filename().string();
    for (const KeptPlan& kept : kKeptPlans) {
        if (file.empty() || name != kept.file) continue;
        RoundTripPlan plan;
        plan.rate = kept.rate;
        plan.clock = kept.clock;
        for (const std::uint64_t guid : kept.joins) {
            if (const StudioDevice* device = guid != 0 ? studio.device(guid) : nullptr) plan.joins.push_back(device);
        }
        return plan;
    }
    return drawRoundTripPlan(studio, running);
}

std::vector<std::string> keptRoundTripStudios() {
    std::vector<std::string> files;
    for (const KeptPlan& kept : kKeptPlans) files.push_back(std::string(TARN_KEPT_STUDIOS_DIR) + "/" + kept.file);
    return files;
}

RoundTripPlan drawRoundTripPlan(const GeneratedStudio& studio, const RatesAtTheStart& running) {
    SplitMix64 rng(studio.seed ^ kPlanStream);
    const std::vector<const StudioDevice*> candidates = studio.devicesOnBus(0, true);
    unsigned offered = 0;
    for (const StudioDevice* device : candidates) offered |= listedAtTheStart(*device, running);
    std::vector<int> rates;
    for (std::size_t bit = 0; bit < std::size(kRates); ++bit) {
        if ((offered >> bit & 1u) != 0) rates.push_back(kRates[bit]);
    }

    RoundTripPlan plan;
    if (!rates.empty()) plan.rate = rates[rng.below(static_cast<std::uint32_t>(rates.size()))];
    plan.clock = rng.oneIn(2) ? ClockSource::External : ClockSource::Internal;
    std::vector<const StudioDevice*> atTheRate;
    for (const StudioDevice* device : candidates) {
        if (holdsRate(device->kind->rates, plan.rate)) atTheRate.push_back(device);
    }
    for (const StudioDevice* device : atTheRate) {
        if (rng.oneIn(kJoinOneIn)) plan.joins.push_back(device);
    }
    if (plan.joins.empty() && !atTheRate.empty()) {
        plan.joins.push_back(atTheRate[rng.below(static_cast<std::uint32_t>(atTheRate.size()))]);
    }
    // Joined in any order, not only the chain's.
    for (std::size_t i = plan.joins.size(); i > 1; --i) {
        std::swap(plan.joins[i - 1], plan.joins[rng.below(static_cast<std::uint32_t>(i))]);
    }
    return plan;
}

std::string planText(const GeneratedStudio& studio, const RoundTripPlan& plan) {
    std::string text = "TarnCoupla at " + std::to_string(plan.rate) + " Hz on " + clockText(plan.clock) + " joins";
    for (std::size_t i = 0; i < plan.joins.size(); ++i) {
        text += (i == 0 ? " " : ", ") + deviceText(studio, plan.joins[i]->guid);
    }
    return text;
}

std::vector<std::uint64_t> roundTripSeeds() {
    std::vector<std::uint64_t> seeds;
    for (std::uint64_t seed = kFirstSeed; seed <= kLastSeed; ++seed) seeds.push_back(seed);
    // Studios past the range whose round trip met a fault now mended: 21 a computer whose file entry says no rate,
    // opened while the network ran at another; 28 the computer's streams left at a slow device's speed after it went;
    // 73 the streams a patchbay's last run left at a slow device's speed, weighed by the one started again; 186 a
    // device left sending weighed as the cheaper stream of an idle one naming one of its channels; 9879 two sending
    // QD4s left out because idle devices name their channels; 164 a bus another client leaves tight, on an external
    // clock, where an RJ6 the patch left sending at S200 (beside an S200 device connected no more) finds no room for
    // its own streams as it starts its join; 81 two KSVs whose patch at 96 kHz the bus has no room for, taken back
    // with its rate, so that at TarnCoupla's start they run in the layout of 44.1 and 48 kHz, the rates their plug-ins
    // list on either clock.
    for (std::uint64_t seed : {21u, 28u, 73u, 81u, 164u, 186u, 9879u}) seeds.push_back(seed);
    return seeds;
}

std::vector<std::string> unmetByRoundTrips(
    const std::vector<std::uint64_t>& seeds,
    const std::function<RatesAtTheStart(const GeneratedStudio& studio)>& ratesAtTheStart) {
    std::set<std::string> met;
    for (const std::uint64_t seed : seeds) {
        const GeneratedStudio studio = generateStudio(seed);
        if (!slowDevicesTheEnablerSees(studio).slowed.empty()) continue;
        const RoundTripPlan plan = drawRoundTripPlan(studio, ratesAtTheStart(studio));
        met.insert(std::to_string(plan.rate) + " Hz");
        met.insert(clockText(plan.clock));
        if (plan.clock == ClockSource::External && leftTight(studio.buses[0])) met.insert(kTightUnderAnExternalClock);
    }
    std::vector<std::string> unmet;
    for (const std::string& aspect : everything()) {
        if (met.count(aspect) == 0) unmet.push_back(aspect);
    }
    return unmet;
}

}  // namespace tarn_test::studios
