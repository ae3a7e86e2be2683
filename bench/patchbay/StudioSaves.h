// The enabler's own save of a patched generated studio, as the patchbay opens it: the demo runs the studio's
// patch on the simulated network and saves the live configuration ("mainsave.tnc"), once per size and run.
#pragma once

#include <string>

namespace patchbay_bench {

// The studio sizes every patchbay benchmark runs on: devices besides the computer.
inline constexpr int kStudioSizes[] = {8, 16, 32, 62};

// The path of the enabler's save of the patched studio of that many devices; empty (and why in error) when the
// demo could not make it. The files live in one temporary folder, removed when the program ends.
std::string EnablerSaveOfStudio(int devices, std::string& error);

}  // namespace patchbay_bench
