// A device family under faults, end to end: the service enumerates a network of the computer and one device of
// the family (the bundle the enabler loads for it), and the device's first audio output is connected to its own
// first audio input, which claims the device, reads its plugs, takes a channel and bandwidth and starts both
// directions. A clean run of that is recorded; then every transaction index of it (every `stride`-th one, from a
// seeded offset) is replayed with one fault at the device. After each case:
//   - every channel the resource manager shows as taken has exactly one holder in this bus generation, and no
//     output transmits on a channel it does not hold;
//   - a connection that is listed transmits;
//   - once the device answers again and the bus resets, it is listed with the plugs of the clean run, its output
//     connects to its input again and transmits;
//   - with everything disconnected the resource manager's registers are back to their initial values, before one
//     more reset and after it.
// A second pass replays the same indices and, once the device answers again, has the service disconnect
// everything at once: the resource manager then holds nothing for the device, without waiting for a bus reset.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "MacTypes.h"
#include "fwsim/bus/Faults.h"
#include "fwsim/testing/SimNetwork.h"

namespace tarn_test::sweep {

// What the device model shows of its transmitters: the channels it transmits on right now.
using TransmitChannels = std::function<std::set<UInt32>(fwsim::SimNetwork& net, UInt64 guid)>;

struct Family {
    const char* name;
    UInt64 guid;
    // The node of a scenario's "nodes" array.
    std::string node;
    TransmitChannels transmits;
};

// One fault at one transaction index: the rule that fires at the index-th transaction it matches.
struct FaultCase {
    const char* name;
    std::function<fwsim::FaultRule()> rule;
};

// Every stride-th index of `count`, starting at an offset the seed picks below the stride. TARN_FAULT_SWEEP_STRIDE
// (default `ciStride`) and TARN_FAULT_SWEEP_SEED (default 1) change them; a stride of 1 replays every index.
// TARN_FAULT_SWEEP_INDEX replays that one index alone, as a failure names it.
inline std::vector<UInt32> sweptIndices(UInt32 count, UInt32 ciStride) {
    auto setting = [](const char* name, UInt32 fallback) {
        const char* text = std::getenv(name);
        if (text == nullptr || *text == '\0') return fallback;
        const unsigned long value = std::strtoul(text, nullptr, 10);
        return value == 0 ? fallback : static_cast<UInt32>(value);
    };
    if (const char* only = std::getenv("TARN_FAULT_SWEEP_INDEX"); only != nullptr && *only != '\0') {
        const auto index = static_cast<UInt32>(std::strtoul(only, nullptr, 10));
        return index < count ? std::vector<UInt32>{index} : std::vector<UInt32>{};
    }
    const UInt32 stride = setting("TARN_FAULT_SWEEP_STRIDE", ciStride);
    const UInt32 seed = setting("TARN_FAULT_SWEEP_SEED", 1);
    std::vector<UInt32> indices;
    for (UInt32 i = (seed * 2654435761u) % stride; i < count; i += stride) indices.push_back(i);
    return indices;
}

// How many of each phase's first and last transactions a sweep that strides replays besides its stride: where one
// step of a run hands over to the next, a fault finds the most half done, and a stride would pass most of it by.
inline constexpr UInt32 kPhaseEnds = 4;

// The indices of a run of phases (each phase its count of transactions, in the run's order) to replay: those of
// sweptIndices over the whole run and, unless TARN_FAULT_SWEEP_INDEX names one, each phase's kPhaseEnds first and
// last.
inline std::vector<UInt32> sweptPhaseIndices(const std::vector<UInt32>& phases, UInt32 ciStride) {
    UInt32 count = 0;
    for (UInt32 phase : phases) count += phase;
    const std::vector<UInt32> strided = sweptIndices(count, ciStride);
    if (const char* only = std::getenv("TARN_FAULT_SWEEP_INDEX"); only != nullptr && *only != '\0') return strided;
    std::set<UInt32> indices(strided.begin(), strided.end());
    UInt32 begin = 0;
    for (UInt32 phase : phases) {
        for (UInt32 i = 0; i < std::min(phase, kPhaseEnds); ++i) {
            indices.insert(begin + i);
            indices.insert(begin + phase - 1 - i);
        }
        begin += phase;
    }
    return {indices.begin(), indices.end()};
}

}  // namespace tarn_test::sweep
