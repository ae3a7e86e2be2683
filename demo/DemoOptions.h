// The demo's command line: --help, or --scenario FILE to run on the user's own simulated network instead of the
// built-in studio. Anything else is refused before anything is touched.
#pragma once

#include <string>

namespace demo {

struct DemoOptions {
    bool help = false;
    std::string scenarioFile;  // empty: the built-in studio
    std::string error;         // why the command line was refused; empty when it was accepted
};

DemoOptions parseOptions(int argc, const char* const* argv);
// What --help prints: what the demo does and writes, its options and its exit codes.
const char* usageText();

// Exit codes.
constexpr int kExitRestoredEqual = 0;
constexpr int kExitRestoredDifferent = 1;
constexpr int kExitFailed = 2;
constexpr int kExitDevicesLeftOut = 3;

}  // namespace demo
