#include "DemoOptions.h"

#include <string_view>

namespace demo {

namespace {

constexpr std::string_view kScenario = "--scenario";
constexpr std::string_view kScenarioEquals = "--scenario=";

}  // namespace

DemoOptions parseOptions(int argc, const char* const* argv) {
    DemoOptions options;
    for (int i = 1; i < argc && options.error.empty(); ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--help" || argument == "-h") {
            options.help = true;
        } else if (argument == kScenario || argument.starts_with(kScenarioEquals)) {
            if (argument != kScenario) {
                options.scenarioFile = argument.substr(kScenarioEquals.size());
            } else if (i + 1 < argc) {
                options.scenarioFile = argv[++i];
            }
            if (options.scenarioFile.empty()) options.error = "--scenario needs the path of a scenario file";
        } else {
            options.error = "unknown option \"" + std::string(argument) + "\"";
        }
    }
    return options;
}

const char* usageText() {
    return "Usage: tarn_demo [--scenario FILE]\n"
           "\n"
           "Runs Tarn's main job on a simulated FireWire network: patches the studio's first two devices\n"
           "(word clock and audio between them, audio to and from the computer), saves the live configuration as\n"
           "the last-configuration pair, disconnects everything, applies the pair again and compares the network\n"
           "with the patched one: devices by GUID, plugs by device, kind, direction and number, connections by\n"
           "their two ends, the word-clock master and the sample rate.\n"
           "\n"
           "It writes HOME/Tarn/mainsave.tnc and HOME/Tarn/backupsave.tnc (replacing an earlier save) and nothing\n"
           "else that outlives it; the enabler's trace is kept in a temporary folder only when the run fails.\n"
           "\n"
           "Options:\n"
           "  --scenario FILE  run on the simulated network that FILE describes (see fwsim/README.md) instead of\n"
           "                   the built-in studio; it needs at least two test devices besides the computer\n"
           "  --help, -h       print this text and exit\n"
           "\n"
           "Exit codes:\n"
           "  0  the configuration was saved and restored, and the restored network is the patched one\n"
           "  1  the configuration was saved and restored, but the restored network differs\n"
           "  2  the demo failed (a bad option, a refused scenario, a save or restore that failed, or a report\n"
           "     that could not be written to standard output); the reason is on standard error\n";
}

}  // namespace demo
