#include "RoundTripPlan.h"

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

std::vector<std::string> everything() {
    std::vector<std::string> all;
    for (const int rate : kRates) all.push_back(std::to_string(rate) + " Hz");
    for (const ClockSource clock : {ClockSource::Internal, ClockSource::External}) all.emplace_back(clockText(clock));
    return all;
}

// The studio KSV's plug-in lists the rates of the plug layout it is in (44.1 and 48 kHz, or 88.2 and 96 kHz): on the
// studio as its patch left it, the layout of the patch's rate.
constexpr const char* kLayoutByRate = "ksv";
constexpr unsigned kDoubleRates = kAllRates & ~kSingleRates;

// The rates the device's plug-in lists at TarnCoupla's start, on the studio as its patch left it: the start takes
// every link away, the word clock's too, so each device follows no clock (a WV9 then makes its own).
unsigned listedAtTheStart(const StudioDevice& device, int patchRate) {
    const unsigned listed = ratesItListsOnItsOwnClock(device);
    if (std::string(device.kind->key) != kLayoutByRate) return listed;
    return listed & (holdsRate(kSingleRates, patchRate) ? kSingleRates : kDoubleRates);
}

}  // namespace

RoundTripPlan drawRoundTripPlan(const GeneratedStudio& studio) {
    SplitMix64 rng(studio.seed ^ kPlanStream);
    const std::vector<const StudioDevice*> candidates = studio.devicesOnBus(0, true);
    unsigned offered = 0;
    for (const StudioDevice* device : candidates) offered |= listedAtTheStart(*device, studio.patch.rate);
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
    // QD4s left out because idle devices name their channels.
    for (std::uint64_t seed : {21u, 28u, 73u, 186u, 9879u}) seeds.push_back(seed);
    return seeds;
}

std::vector<std::string> unmetByRoundTrips(const std::vector<std::uint64_t>& seeds) {
    std::set<std::string> met;
    for (const std::uint64_t seed : seeds) {
        const GeneratedStudio studio = generateStudio(seed);
        if (!slowDevicesTheEnablerSees(studio).slowed.empty()) continue;
        const RoundTripPlan plan = drawRoundTripPlan(studio);
        met.insert(std::to_string(plan.rate) + " Hz");
        met.insert(clockText(plan.clock));
    }
    std::vector<std::string> unmet;
    for (const std::string& aspect : everything()) {
        if (met.count(aspect) == 0) unmet.push_back(aspect);
    }
    return unmet;
}

}  // namespace tarn_test::studios
