// What a person does with TarnCoupla on a generated studio before the round trip through the patchbay, drawn from
// the studio's seed: the network's rate in the Preferences (one the plug-in of a device of the first bus lists, as the
// Preferences offer them while nothing is connected, on the studio as its patch left it and TarnCoupla's start
// disconnected it: each device follows no clock), its clock source (the computer's own clock, "Internal (Mac)", or
// "External"), and the devices joined to the computer one after another (some of those that run at the rate, at
// least one). The same seed draws the same plan everywhere (SplitMix64.h), apart from the studio's own draws.
//
// A studio KSV lists the two rates of the plug layout it runs in, whichever clock it follows: the layout of the rate
// its registers keep as TarnCoupla starts, which is the patch's rate only where the patch was made whole (a patch
// refused part way is taken back, its rate with it).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "GeneratedStudio.h"

namespace tarn_test::studios {

enum class ClockSource { Internal, External };

struct RoundTripPlan {
    int rate = 48000;
    ClockSource clock = ClockSource::Internal;
    std::vector<const StudioDevice*> joins;  // in the order they are joined
};

// The rate each device of the first bus runs at as TarnCoupla starts, by GUID, as its own registers keep it
// (SimulatedDeviceRates.h).
using RatesAtTheStart = std::map<std::uint64_t, std::uint32_t>;

RoundTripPlan drawRoundTripPlan(const GeneratedStudio& studio, const RatesAtTheStart& running);
// The plan of a case: where the case is a kept studio (`file`, its path) that the round trip keeps a plan for, that
// plan, as a person followed it on the studio by hand; else the plan the studio's seed draws.
RoundTripPlan roundTripPlanOf(const GeneratedStudio& studio, const std::string& file, const RatesAtTheStart& running);
// The kept studios (tests/studios/kept/) that the round trip runs beside its seeds, as paths: those it keeps a plan
// for.
std::vector<std::string> keptRoundTripStudios();
// "TarnCoupla at 44100 Hz on an external clock joins the QD4 (4c7e150d40658602), the WV9 (4c7e150f90036104)"
std::string planText(const GeneratedStudio& studio, const RoundTripPlan& plan);

// The seeds the round trip runs where TARN_STUDIO_SEEDS names none: a range of its own, chosen so that the studios
// the patchbay opens in it meet every rate, both clock sources and a tight bus under an external clock
// (unmetByRoundTrips).
std::vector<std::uint64_t> roundTripSeeds();

// Of every rate, both clock sources and a bus another client leaves tight under an external clock, what the plans of
// the seeds' studios that the patchbay opens (no device slows another) do not meet, each as a short text ("88200
// Hz", "an external clock", "a tight bus under an external clock"); `ratesAtTheStart` gives each studio's rates as
// its patch leaves it.
std::vector<std::string> unmetByRoundTrips(
    const std::vector<std::uint64_t>& seeds,
    const std::function<RatesAtTheStart(const GeneratedStudio& studio)>& ratesAtTheStart);

}  // namespace tarn_test::studios
