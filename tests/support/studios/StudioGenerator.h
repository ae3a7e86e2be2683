// Studios nobody chose: from a seed, a studio of 2 to 12 devices drawn from every model and profile the simulator
// has (DeviceKinds.h), at speeds each can have, in any order on the chain, sometimes with another bus client holding
// channels and bandwidth (now and then nearly all of the first bus's, leaving it tight), sometimes on two interfaces,
// patched at a rate its devices run at with a word-clock master and a few connections. The same seed makes the same
// studio everywhere (SplitMix64.h).
#pragma once

#include <cstdint>

#include "GeneratedStudio.h"

namespace tarn_test::studios {

inline constexpr int kFewestDevices = 2;
inline constexpr int kMostDevices = 12;
// A bus another client leaves tight: this many allocation units free beside it at most (a join of one device, its
// streams and the computer's for it, takes some hundreds).
inline constexpr int kMostLeftOnATightBus = 1100;

// Whether another client leaves the bus tight.
bool leftTight(const StudioBus& bus);

GeneratedStudio generateStudio(std::uint64_t seed);

}  // namespace tarn_test::studios
